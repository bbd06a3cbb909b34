#pragma once
// Windows and dialogs that can be rendered to PNG files offscreen
// (od_main --screenshot DIR). Plug-ins register the windows they open.

#include "uimod.h"
#include "bufstringset.h"
#include <functional>

class uiBaseObject;
class uiParent;
class uiMenu;

namespace uiScreenshots
{
    // Makes a new window, dialog or group (deleted after rendering).
    typedef std::function<uiBaseObject*(uiParent*)> Maker;

    // A second provider of the same name replaces the first.
    mGlobal(Ui) void		add(const char* name,Maker);
    mGlobal(Ui) void		remove(const char* name);
    mGlobal(Ui) BufferStringSet	names();

    // One PNG of the object (its window is laid out first).
    mGlobal(Ui) bool		grab(uiBaseObject&,const char* fnm);
    // The menu as it shows when opened.
    mGlobal(Ui) bool		grabMenu(uiMenu&,const char* fnm);
    // The main window with its menus opened below it.
    mGlobal(Ui) bool		grabMainWindow(const char* fnm);
    // main_window.png and <name>.png of every provider into dir; the files
    // written are listed; false when any failed (the others are written).
    mGlobal(Ui) bool		renderAll(const char* dir,
					  BufferStringSet& written,
					  BufferString& errmsg);
}
