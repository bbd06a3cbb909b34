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

    // A second provider of the same name replaces the first. Without
    // alltabs only the page the maker turned to is rendered.
    mGlobal(Ui) void		add(const char* name,Maker,bool alltabs=true);
    mGlobal(Ui) void		remove(const char* name);
    mGlobal(Ui) BufferStringSet	names();
    // Run at the start of renderAll: adds the providers known only then
    // (the editors of the plug-ins loaded by that time).
    mGlobal(Ui) void		addSource(std::function<void()>);
    // A maker whose window belongs to another object (the viewer of an
    // editor's test panel) names that object: it is deleted after the
    // rendering in place of the window.
    mGlobal(Ui) void		setOwner(uiBaseObject*);
    // What a maker returns when the survey lacks what its window shows
    // (the 2D one in a survey without 2D): no PNG, and no failure.
    mGlobal(Ui) uiBaseObject*	notHere();
    // A window's or tab's title as a part of a file name: "2D Lines" gives
    // "2d_lines".
    mGlobal(Ui) BufferString	fileNamePart(const char*);

    // What a person would find amiss in the shown window at its size:
    // widgets over one another, texts wider than their widget, tool
    // buttons without an icon or captioned with its name. One line each.
    mGlobal(Ui) BufferStringSet	layoutProblems(uiBaseObject&);

    // One PNG of the object (its window is laid out first).
    mGlobal(Ui) bool		grab(uiBaseObject&,const char* fnm);
    // The menu as it shows when opened, its submenus opened beside it.
    mGlobal(Ui) bool		grabMenu(uiMenu&,const char* fnm);
    // The main window with its menus opened below it.
    mGlobal(Ui) bool		grabMainWindow(const char* fnm);
    // main_window.png and <name>.png of every provider into dir, and
    // <name>_<tab>.png of every other tab of its tab stacks; the files
    // written are listed; false when any failed (the others are written).
    // The layout problems of each window go into problems, when given, as
    // "<file name>: <problem>".
    mGlobal(Ui) bool		renderAll(const char* dir,
					  BufferStringSet& written,
					  BufferString& errmsg,
					  BufferStringSet* problems=nullptr);
}
