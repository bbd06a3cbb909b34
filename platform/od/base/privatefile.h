#pragma once
// New files of our own in the per-user temp folder, for pages and the like
// that another program (a web browser) opens after we wrote them.

#include "bufstring.h"

namespace File
{
    /* Creates a new file in the private temp folder with an unguessable
       name "<prefix>_XXXXXX.<ext>" and mode 0600, exclusively (never over
       an existing file or through a link), and writes the content to it.
       The full path goes to fnm. On failure nothing is left behind. */
    mGlobal(Basic) bool writeNewPrivateTemp(const char* prefix,
				const char* ext,const std::string& content,
				BufferString& fnm,BufferString& errmsg);
}
