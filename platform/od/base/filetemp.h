#pragma once
// Temporary files beside the files they will replace, and what a killed
// writer leaves: every writer puts its output under a name
// ".<name>.<pid>.<n>.tmp" in the target's folder and renames it over the
// target when complete; the next writer removes such names whose process
// is gone.

#include "bufstringset.h"

namespace File
{
    // A fresh temp path beside fnm for this process (not created; on a
    // clash create exclusively and ask again). What dead processes left in
    // that folder goes first, at a process's first write into it.
    mGlobal(Basic) BufferString tempNameBeside(const char* fnm);
    // A file or folder name of that form (SQLite's "-journal", "-wal" and
    // "-shm" companions included); the owner's pid and the target name.
    mGlobal(Basic) bool isTempName(const char* filenm,int& pid,
				   BufferString* targetnm=nullptr);
    // Removes the temp files and folders of dead processes in dir; with a
    // target name only those for it. Returns how many went.
    mGlobal(Basic) int removeStaleTemps(const char* dir,
					const char* targetnm=nullptr);

    mGlobal(Basic) bool isProcessAlive(int pid);
    // "<pid>:<start ticks>": this process, told apart from a later one
    // that reuses its pid.
    mGlobal(Basic) BufferString processStamp();
    mGlobal(Basic) bool isProcessStampAlive(const char*);

    // Swaps two paths (files or folders) in one step where the file system
    // can; elsewhere in three renames.
    mGlobal(Basic) bool exchange(const char* a,const char* b,
				 BufferString& errmsg);
    // A hard link where possible, otherwise a copy.
    mGlobal(Basic) bool linkOrCopy(const char* from,const char* to,
				   BufferString& errmsg);
    // Makes a rename in the folder survive a crash of the machine.
    mGlobal(Basic) bool syncDir(const char* dir);
}
