// libFuzzer target for the catalog core: any bytes are loaded as a PO file,
// composed, reread and composed again, with and without typed translations.
// A broken save promise aborts with a message, so libFuzzer keeps the input.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/po_round_trip.h"

namespace {

po_fuzz::Workspace* workspace = nullptr;
// Workers end without running exit handlers, so each process writes files of
// its own name straight into the temporary folder and removes them after each
// use, leaving nothing behind.
std::string* file_prefix = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  workspace = new po_fuzz::Workspace();
  const char* tmp = std::getenv("TMPDIR");
  file_prefix = new std::string(std::string(tmp && *tmp ? tmp : "/tmp") + "/po_fuzzer." +
                                std::to_string(getpid()) + ".");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Going through real files costs a few system calls per input, so only an
  // eighth of the inputs take that path; the choice depends on the bytes
  // alone, so that replaying a saved input takes the same path again.
  const bool through_files = po_fuzz::Mix(po_fuzz::Fnv1a(bytes)) % 8 == 0;
  const std::string failure =
      po_fuzz::CheckRoundTrip(bytes, *workspace, through_files ? file_prefix : nullptr);
  if (!failure.empty()) {
    std::fprintf(stderr, "\npo_fuzzer: save promise broken: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
