#pragma once
// The plug-in manager. A plug-in is lib<Name>.so exporting
// Get<Name>PluginInfo; it is looked for in GetLibPlfDir(), then in
// $OD_USER_PLUGIN_DIR/bin/<GetPlfSubDir()>/<GetBinSubDir()>.
//
// loadAuto(late,withui) runs one of two passes:
//  - early pass (late false): the non-UI plug-ins, those whose name does not
//    start with "ui" (the attribute engines and libraries, which also export
//    Get<Name>PluginType);
//  - late pass (late true): the UI plug-ins ("ui" names), only when withui.
// Each plug-in is loaded and its Init called once per process; a plug-in
// that fails to load, lacks an entry point or whose Init fails is recorded
// with the reason and logged, and does not stop the others.

#include "bufstringset.h"
#include "plugininfo.h"
#include <vector>

class mExpBasic PluginManager
{
public:
    struct Data
    {
	BufferString	name_;		// <Name>
	BufferString	libpath_;
	const PluginInfo* info_ = nullptr;
	int		type_ = 0;	// Get<Name>PluginType, 0 when absent
	bool		hastype_ = false;
	bool		isui_ = false;
	bool		loaded_ = false; // library open, entry points found
	bool		inited_ = false; // Init returned null
	BufferString	errmsg_;	 // why loading or Init failed
	void*		handle_ = nullptr;
    };

    void		loadAuto(bool late,bool withui=true);
    // One library by full path (loads and inits); false with a reason kept
    // in its record.
    bool		load(const char* libpath);

    const std::vector<Data>& getData() const	{ return data_; }
    const Data*		findData(const char* name) const;
    bool		isLoaded( const char* nm ) const
			{ const Data* d = findData(nm); return d && d->inited_; }
    BufferStringSet	searchDirs() const;
    // Folder contents of the search path, as plug-in names.
    BufferStringSet	findCandidates() const;
    static BufferString	nameFromLibFile(const char* fnm);

private:
    std::vector<Data>	data_;
    Data&		getOrAdd(const char* name,const char* path);
    void		loadData(Data&);
};

mGlobal(Basic) PluginManager& PIM();

namespace OD
{
    // Loads one module (lib<name>.so from the plug-in search path) without
    // initialising it; idempotent and never fatal.
    class mExpBasic ModDepMgr
    {
    public:
	bool		ensureLoaded(const char* name);
	bool		isLoaded(const char* name) const;
    private:
	BufferStringSet	loaded_;
    };
    mGlobal(Basic) ModDepMgr& ModDeps();
}
