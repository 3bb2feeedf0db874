#pragma once

#include <string>

// An Arabic catalog for the window tests of plural entries, offscreen and on
// a real display.
// A plain entry, an Arabic entry of six forms, and a plural entry whose forms
// saving cannot write (a gap in its indices).
inline const std::string kArabic =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Language: ar\\n\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Plural-Forms: nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && \"\n"
    "\"n%100<=10 ? 3 : n%100>=11 ? 4 : 5;\\n\"\n"
    "\n"
    "#: src/menu.c:1\n"
    "msgid \"Open\"\n"
    "msgstr \"فتح\"\n"
    "\n"
    "#: src/files.c:12\n"
    "msgid \"%d file was deleted\"\n"
    "msgid_plural \"%d files were deleted\"\n"
    "msgstr[0] \"لم يحذف أي ملف\"\n"
    "msgstr[1] \"حذف ملف واحد\"\n"
    "msgstr[2] \"حذف ملفان\"\n"
    "msgstr[3] \"حذفت %d ملفات\"\n"
    "msgstr[4] \"حذف %d ملفا\"\n"
    "\n"
    "#: src/days.c:3\n"
    "msgid \"day\"\n"
    "msgid_plural \"days\"\n"
    "msgstr[0] \"يوم\"\n"
    "msgstr[2] \"يومان\"\n";
