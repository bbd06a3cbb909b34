#pragma once
// File system operations on paths.

#include "bufstringset.h"

namespace File
{
    mGlobal(Basic) bool exists(const char*);
    mGlobal(Basic) bool isFile(const char*);
    mGlobal(Basic) bool isDirectory(const char*);
    mGlobal(Basic) bool isReadable(const char*);
    mGlobal(Basic) bool isWritable(const char*);
    // A regular file that may be executed; "" gives false.
    mGlobal(Basic) bool isExecutable(const char*);
    mGlobal(Basic) od_int64 getFileSize(const char*);
    mGlobal(Basic) bool createDir(const char*);	// with parents
    // Regular files only; false for a directory.
    mGlobal(Basic) bool remove(const char*);
    mGlobal(Basic) bool removeDir(const char*);	// recursive
    mGlobal(Basic) bool rename(const char* from,const char* to);
    mGlobal(Basic) bool copy(const char* from,const char* to);
    mGlobal(Basic) bool getContent(const char*,BufferString&);
    // Whole content to a temp file next to it, then renamed over: readers
    // never see a half-written file and a failed write keeps the old one.
    mGlobal(Basic) bool writeAtomic(const char* fnm,const BufferString& content,
				    BufferString& errmsg);
    mGlobal(Basic) bool writeAtomic(const char* fnm,const void* data,
				    od_int64 sz,BufferString& errmsg);
    // Two blocks one after the other (a header and its payload): no joined
    // copy of them.
    mGlobal(Basic) bool writeAtomic(const char* fnm,const void* head,
				    od_int64 headsz,const void* tail,
				    od_int64 tailsz,BufferString& errmsg);
    // Names in a directory (files and folders, no "." or ".."), sorted.
    mGlobal(Basic) void listDir(const char* dir,BufferStringSet& names,
				bool filesonly=false);
    mGlobal(Basic) BufferString getCurrentPath();
    // A new private directory of our own below the temp directory.
    mGlobal(Basic) BufferString makeTempDir(const char* prefix);
}
