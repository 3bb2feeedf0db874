#include "3_settings/first_run.h"

#include "1_platform/text_file_service.h"

bool PrepareFirstRun(const std::string& path) {
  FileSystemObject fso;
  try {
    if (!fso.fileexists(path)) fso.createtextfile(path).Close();
    return fso.filesize(path) == 0;
  } catch (const FileError&) {
    return true;
  }
}
