/*
 * Keeps the index of stored objects for the current survey. Each standard folder has an ".omf"
 * file that getDir reads on first use into dirs_; lookups then scan that cache and hand out fresh
 * IOObj copies. Changing an entry means editing the cache and rewriting the whole index with
 * writeDir, so editing a returned object has no effect until commitChanges. lock_ guards the
 * cache, and getDir and writeDir rely on their caller holding it. setSurvey must have succeeded
 * before entries can be found.
 */
#include "ioman.h"
#include "envvars.h"
#include "errmsg.h"
#include "file.h"
#include "filepath.h"
#include <algorithm>
#include <cctype>
#include "ptrman.h"

IOMan& IOM()
{ static IOMan iom; return iom; }

// Rows are picked by position in getStdDirData, so their order has to follow the StdSelType
// values. The number in a row is the group part of the keys of its entries.
static const IOObjContext::StdDirData stddirs[] = {
    { 100010, "Seismics", "Seismic data" },
    { 100020, "Surfaces", "Horizons and faults" },
    { 100030, "Locations", "Pick sets, polygons and polylines" },
    { 100040, "Features", "Features" },
    { 100050, "WellInfo", "Wells" },
    { 100060, "NLAs", "Neural networks" },
    { 100070, "Misc", "Miscellaneous" },
    { 100080, "Attribs", "Attribute sets" },
    { 100090, "Models", "Models" },
    { 100100, "Geometry", "2D geometries and random lines" } };

// An index outside the table falls back to the Misc row, so the result is never null.
const IOObjContext::StdDirData* IOObjContext::getStdDirData( int st )
{
    if ( st < 0 || st >= nrStdDirs() ) st = Misc;
    return &stddirs[st];
}

bool IOObjContext::validIOObj( const IOObj& obj ) const
{
    if ( !trgroup_.isEmpty() && obj.group() != trgroup_ )
	return false;
    // Each required key must be present with the given value. A forbidden pair rejects only on an
    // equal value, so an object lacking that key passes.
    for ( int i=0; i<toselect_.require_.size(); i++ )
    {
	const char* val = obj.pars().find( toselect_.require_.getKey(i) );
	if ( !val || toselect_.require_.getValue(i) != val )
	    return false;
    }
    for ( int i=0; i<toselect_.dontallow_.size(); i++ )
    {
	const char* val = obj.pars().find( toselect_.dontallow_.getKey(i) );
	if ( val && toselect_.dontallow_.getValue(i) == val )
	    return false;
    }
    return true;
}

// Defines the group name and one context per group, built on the first call and shared by
// reference from then on. The last argument is the extension that createEntry puts on new file
// names.
#define mDefTranslatorGroup(clss,grpnm,sel,ext) \
const char* clss##TranslatorGroup::sGroupName() { return grpnm; } \
const IOObjContext& clss##TranslatorGroup::ioContext() \
{ \
    static IOObjContext ctxt = []{ IOObjContext c( grpnm, IOObjContext::sel ); \
				   c.ext_ = ext; return c; }(); \
    return ctxt; \
}

mDefTranslatorGroup(SeisTrc,"Seismic Data",Seis,"cbvs")
mDefTranslatorGroup(SeisTrc2D,"2D Seismic Data",Seis,"2ds")
mDefTranslatorGroup(EMHorizon3D,"Horizon",Surf,"hor")
mDefTranslatorGroup(EMHorizon2D,"2D Horizon",Surf,"2dh")
mDefTranslatorGroup(EMFault3D,"Fault",Surf,"flt")
mDefTranslatorGroup(EMFaultStickSet,"FaultStickSet",Surf,"fss")
mDefTranslatorGroup(PickSet,"PickSet Group",Loc,"pck")
mDefTranslatorGroup(Well,"Well",WllInf,"well")
mDefTranslatorGroup(RandomLineSet,"RandomLines",Geom,"rdl")
mDefTranslatorGroup(SurvGeom2D,"Geometry",Geom,"geom")
mDefTranslatorGroup(AttribDescSet,"Attribute definitions",Attr,"attr")


BufferString IOObj::dirName() const
{
    // An unknown group ID resolves to the Misc folder here, whereas IOMan::dirPath returns an
    // empty path for it, so that no index is read.
    for ( const auto& d : stddirs )
	if ( d.id_ == key_.groupID() )
	    return FilePath( IOM().surveyDir().buf(), d.dirname_ ).fullPath();
    return FilePath( IOM().surveyDir().buf(), "Misc" ).fullPath();
}

BufferString IOObj::mainFileName() const
{
    // An absolute file name is used as it stands; others are relative to the folder of the key's
    // group.
    if ( FilePath(fnm_).isAbsolute() ) return fnm_;
    return FilePath( dirName().buf(), fnm_.buf() ).fullPath();
}

bool IOObj::implExists( bool ) const
{ return File::exists( mainFileName().buf() ); }


IOMan::IOMan()
    : entryAdded(this), entryRemoved(this)
    , surveyToBeChanged(this), surveyChanged(this)
{}

IOMan::~IOMan() {}

bool IOMan::createSurvey( const char* dataroot, const char* survdirnm,
			  const SurveyInfo& si, BufferString& err )
{
    const BufferString survdir = FilePath( dataroot, survdirnm ).fullPath();
    if ( !File::createDir(survdir.buf()) )
	{ err = BufferString( "cannot create '", survdir, "'" ); return false; }
    for ( const auto& d : stddirs )
	File::createDir( FilePath(survdir.buf(),d.dirname_).fullPath().buf() );
    return si.write( survdir.buf(), err );
}

bool IOMan::setSurvey( const char* dataroot, const char* survdirnm,
		       BufferString& err )
{
    const BufferString survdir = FilePath( dataroot, survdirnm ).fullPath();
    SurveyInfo si;
    // The survey information is read before anything changes, so on failure the current survey
    // stays in place and no notifier fires.
    if ( !si.read(survdir.buf(),err) )
	return false;
    surveyToBeChanged.trigger();
    {
	std::lock_guard<std::recursive_mutex> lock( lock_ );
	survdir_ = survdir;
	// Group IDs are the same in all surveys, so cached folders of the previous survey would
	// otherwise answer for the new one.
	dirs_.clear();
	OD::Dirs().dataroot_ = dataroot;
	OD::Dirs().survey_ = survdirnm;
	Survey::setCurrentInfo( si );
    }
    surveyChanged.trigger();
    return true;
}

BufferString IOMan::dirPath( int grpid ) const
{
    for ( const auto& d : stddirs )
	if ( d.id_ == grpid )
	    return FilePath( survdir_.buf(), d.dirname_ ).fullPath();
    return BufferString();
}

static const char* sKeyOmf = ".omf";

// Null means no survey or an unknown group. The pointer stays valid while other folders are added,
// since a std::map does not move its elements, but clearing dirs_ in setSurvey ends it.
IOMan::Dir* IOMan::getDir( int grpid ) const
{
    if ( survdir_.isEmpty() ) return nullptr;
    const BufferString path = dirPath( grpid );
    if ( path.isEmpty() ) return nullptr;
    Dir& dir = dirs_[grpid];
    if ( dir.read_ ) return &dir;
    dir.read_ = true;
    const BufferString omf = FilePath( path.buf(), sKeyOmf ).fullPath();
    // No index file is a normal state: the folder is then empty and its IDs start at 1.
    if ( !File::exists(omf.buf()) ) return &dir;
    IOPar iop;
    if ( !iop.read(omf.buf(),"Object Management file",true) )
    {
	ErrMsg( BufferString("IOMan::getDir - ",iop.errMsg()) );
	return &dir;
    }
    iop.get( "Next ID", dir.nextid_ );
    // Entries are numbered from 0 without gaps, as writeDir stores them, so the first missing
    // number ends the list. An entry without an ID is skipped.
    for ( int idx=0; ; idx++ )
    {
	PtrMan<IOPar> sub = iop.subselect( idx );
	if ( !sub || sub->isEmpty() ) break;
	Entry e;
	if ( !sub->get("ID",e.objid_) ) continue;
	sub->get( "Name", e.name_ ); sub->get( "Group", e.group_ );
	sub->get( "Translator", e.translator_ ); sub->get( "File", e.fnm_ );
	PtrMan<IOPar> pars = sub->subselect( "Pars" );
	e.pars_ = *pars;
	// Keeps the next ID above those in use even if the stored number lags: with "Next ID" 5 and an
	// entry 9 it becomes 10.
	if ( e.objid_ >= dir.nextid_ ) dir.nextid_ = e.objid_ + 1;
	dir.entries_.push_back( e );
    }
    return &dir;
}

bool IOMan::writeDir( int grpid ) const
{
    auto it = dirs_.find( grpid );
    if ( it == dirs_.end() ) return false;
    const Dir& dir = it->second;
    IOPar iop;
    iop.set( "Next ID", dir.nextid_ );
    for ( size_t idx=0; idx<dir.entries_.size(); idx++ )
    {
	const Entry& e = dir.entries_[idx];
	IOPar sub;
	sub.set( "ID", e.objid_ ); sub.set( "Name", e.name_ );
	sub.set( "Group", e.group_ ); sub.set( "Translator", e.translator_ );
	sub.set( "File", e.fnm_ );
	sub.mergeComp( e.pars_, "Pars" );
	// The position in the list, not the object ID, becomes the key prefix, which closes the gaps
	// left by removed entries.
	iop.mergeComp( sub, toString(int(idx)).c_str() );
    }
    const BufferString path = dirPath( grpid );
    File::createDir( path.buf() );
    const BufferString omf = FilePath( path.buf(), sKeyOmf ).fullPath();
    if ( !iop.write(omf.buf(),"Object Management file") )
    {
	ErrMsg( BufferString("IOMan::writeDir - ",iop.errMsg()) );
	return false;
    }
    return true;
}

IOObj* IOMan::toIOObj( int grpid, const Entry& e ) const
{
    IOObj* obj = new IOObj( MultiID(grpid,e.objid_), e.name_.buf(),
			    e.group_.buf(), e.translator_.buf(), e.fnm_.buf() );
    obj->pars() = e.pars_;
    return obj;
}

IOObj* IOMan::get( const MultiID& key ) const
{
    if ( key.isUdf() ) return nullptr;
    std::lock_guard<std::recursive_mutex> lock( lock_ );
    const Dir* dir = getDir( key.groupID() );
    if ( !dir ) return nullptr;
    for ( const Entry& e : dir->entries_ )
	if ( e.objid_ == key.objectID() )
	    return toIOObj( key.groupID(), e );
    return nullptr;
}

IOObj* IOMan::getLocal( const char* nm, const char* trgroup ) const
{
    // Folders are searched in table order and the first match wins. A null or empty trgroup
    // accepts any group.
    std::lock_guard<std::recursive_mutex> lock( lock_ );
    for ( int st=0; st<IOObjContext::nrStdDirs(); st++ )
    {
	const int grpid = IOObjContext::getStdDirData(st)->id_;
	const Dir* dir = getDir( grpid );
	if ( !dir ) continue;
	for ( const Entry& e : dir->entries_ )
	    if ( e.name_ == nm && (!trgroup || !*trgroup || e.group_ == trgroup) )
		return toIOObj( grpid, e );
    }
    return nullptr;
}

void IOMan::getEntries( const IOObjContext& ctxt, ObjectSet<IOObj>& objs ) const
{
    std::lock_guard<std::recursive_mutex> lock( lock_ );
    // Only the folder of the context's selection key is searched; validIOObj then filters on group
    // and pars. Rejected copies are deleted here, since the caller takes over just those in objs.
    const int grpid = ctxt.getSelKey().groupID();
    const Dir* dir = getDir( grpid );
    if ( !dir ) return;
    for ( const Entry& e : dir->entries_ )
    {
	IOObj* obj = toIOObj( grpid, e );
	if ( ctxt.validIOObj(*obj) )
	    objs.add( obj );
	else
	    delete obj;
    }
}

int IOMan::nrEntries( const IOObjContext& ctxt ) const
{
    ManagedObjectSet<IOObj> objs;
    getEntries( ctxt, objs );
    return objs.size();
}

// Replaces everything but letters, digits, '-' and '_' by an underscore and stops at 60
// characters. The cast is needed because isalnum is undefined for negative values. Different names
// can give the same result, so createEntry appends the object ID.
static BufferString safeFileName( const char* nm )
{
    BufferString res;
    for ( const char* p = nm ? nm : ""; *p; p++ )
    {
	const unsigned char c = (unsigned char)*p;
	res.add( std::isalnum(c) || c=='-' || c=='_' ? char(c) : '_' );
	if ( res.size() >= 60 ) break;
    }
    return res.isEmpty() ? BufferString("object") : res;
}

IOObj* IOMan::createEntry( const IOObjContext& ctxt, const char* nm )
{
    MultiID key;
    {
	std::lock_guard<std::recursive_mutex> lock( lock_ );
	const int grpid = ctxt.getSelKey().groupID();
	Dir* dir = getDir( grpid );
	if ( !dir || !nm || !*nm ) return nullptr;
	// An entry with this name and group is returned unchanged, without rewriting the index or
	// raising entryAdded.
	for ( const Entry& e : dir->entries_ )
	    if ( e.name_ == nm && e.group_ == ctxt.trgroup_ )
		return toIOObj( grpid, e );
	Entry e;
	e.objid_ = dir->nextid_++;
	e.name_ = nm; e.group_ = ctxt.trgroup_; e.translator_ = ctxt.deftransl_;
	// Name "Top Reef" with ID 7 and extension "hor" becomes "Top_Reef_7.hor".
	e.fnm_ = BufferString( safeFileName(nm).buf(), "_" ).add( e.objid_ );
	if ( !ctxt.ext_.isEmpty() ) e.fnm_.add( "." ).add( ctxt.ext_ );
	dir->entries_.push_back( e );
	if ( !writeDir(grpid) )
	{
	    // Takes the entry out again so that the cache matches the index on disk. The ID stays used
	    // up.
	    dir->entries_.pop_back();
	    return nullptr;
	}
	key = MultiID( grpid, e.objid_ );
    }
    // Raised after the lock is released, so callbacks do not run under it. The entry is looked up
    // afresh afterwards, which gives null if a callback removed it.
    entryAdded.trigger( key );
    return get( key );
}

bool IOMan::commitChanges( const IOObj& obj )
{
    std::lock_guard<std::recursive_mutex> lock( lock_ );
    Dir* dir = getDir( obj.key().groupID() );
    if ( !dir ) return false;
    for ( Entry& e : dir->entries_ )
    {
	if ( e.objid_ != obj.key().objectID() ) continue;
	// The old values are put back if the index cannot be written. The key itself is never changed,
	// and no notifier is raised.
	const Entry old = e;
	e.name_ = obj.name(); e.group_ = obj.group();
	e.translator_ = obj.translator(); e.fnm_ = obj.fileName();
	e.pars_ = obj.pars();
	if ( writeDir(obj.key().groupID()) ) return true;
	e = old;
	return false;
    }
    return false;
}

bool IOMan::removeEntry( const MultiID& key )
{
    {
	std::lock_guard<std::recursive_mutex> lock( lock_ );
	Dir* dir = getDir( key.groupID() );
	if ( !dir ) return false;
	auto it = std::find_if( dir->entries_.begin(), dir->entries_.end(),
		[&key]( const Entry& e ) { return e.objid_ == key.objectID(); } );
	if ( it == dir->entries_.end() ) return false;
	dir->entries_.erase( it );
	if ( !writeDir(key.groupID()) ) return false;
    }
    entryRemoved.trigger( key );
    return true;
}

// The count is taken once, here, and does not follow later changes. As getEntries takes its folder
// from the context, the directory's group ID is translated into a selection type on a copy; an ID
// outside the table leaves the context's own folder in use.
IODirEntryList::IODirEntryList( const IODir& dir, const IOObjContext& ctxt )
{
    IOObjContext c( ctxt );
    for ( int st=0; st<IOObjContext::nrStdDirs(); st++ )
	if ( IOObjContext::getStdDirData(st)->id_ == dir.key().groupID() )
	    c.stdseltype_ = IOObjContext::StdSelType(st);
    nr_ = IOM().nrEntries( c );
}
