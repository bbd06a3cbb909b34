/*
 * Keeps an index file per data folder of the current survey and turns its entries into IOObj
 * objects. Lookups go through getDir, which serves a cached Dir from dirs_ and rereads the index
 * once the file's stamp differs. Edits go through changeDir, which takes a lock file, reads the
 * index afresh, tidies it, applies the caller's function and replaces the file in one step. An
 * entry starts as pending, with the stamps of the processes that write its data, and becomes
 * complete once its data file exists. The cache and errmsg_ are guarded by lock_, which public
 * methods take before they call getDir or changeDir.
 */
#include "ioman.h"
#include "envvars.h"
#include "emobjfile.h"
#include "errmsg.h"
#include "file.h"
#include "filelock.h"
#include "filepath.h"
#include "filetemp.h"
#include "ptrman.h"
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

// Built on the first call and destroyed at normal process exit, when the destructor drops the
// entries this process left without data.
IOMan& IOM()
{ static IOMan iom; return iom; }

// The row order matters: getStdDirData() indexes this table with a StdSelType value, and
// IODirEntryList casts a row number back to that type. The IDs are the group part of stored keys,
// so changing one cuts existing objects off from their folder.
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

// Gives a valid row for whatever number comes in: -1 or a number past the end yields the Misc row,
// so callers use the result without a null test.
const IOObjContext::StdDirData* IOObjContext::getStdDirData( int st )
{
    if ( st < 0 || st >= nrStdDirs() ) st = Misc;
    return &stddirs[st];
}

// An object passes when its group matches (an empty trgroup_ accepts all groups), all required
// pars are present with the same value, and no disallowed pair occurs. A missing key thus fails a
// requirement but passes a prohibition.
bool IOObjContext::validIOObj( const IOObj& obj ) const
{
    if ( !trgroup_.isEmpty() && obj.group() != trgroup_ )
	return false;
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

// The context is built once, at the first call, and then shared by all callers as a const
// reference. Code that needs another selection has to alter its own copy, as IODirEntryList does.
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
    // An unknown group ID falls back to the Misc folder here, whereas IOMan::dirPath() returns an
    // empty path for it.
    for ( const auto& d : stddirs )
	if ( d.id_ == key_.groupID() )
	    return FilePath( IOM().surveyDir().buf(), d.dirname_ ).fullPath();
    return FilePath( IOM().surveyDir().buf(), "Misc" ).fullPath();
}

BufferString IOObj::mainFileName() const
{
    // An absolute file name is used as it stands, so an entry can point to data outside the survey
    // folder.
    if ( FilePath(fnm_).isAbsolute() ) return fnm_;
    return FilePath( dirName().buf(), fnm_.buf() ).fullPath();
}

bool IOObj::implExists( bool ) const
{ return File::exists( mainFileName().buf() ); }


IOMan::IOMan()
    : entryAdded(this), entryRemoved(this)
    , surveyToBeChanged(this), surveyChanged(this)
{}

// A forked child is another writer than its parent.
const BufferString& IOMan::myStamp() const
{
    // The stamp is cached per process ID. After a fork the ID differs and a new stamp is made, so
    // the child does not take the parent's pending entries for its own and drop them when it
    // exits.
    const int pid = int( ::getpid() );
    if ( pid != mypid_ )
	{ mystamp_ = File::processStamp(); mypid_ = pid; }
    return mystamp_;
}

IOMan::~IOMan()
{
    dropUnfinished();
}

bool IOMan::createSurvey( const char* dataroot, const char* survdirnm,
			  const SurveyInfo& si, BufferString& err )
{
    const BufferString survdir = FilePath( dataroot, survdirnm ).fullPath();
    if ( !File::createDir(survdir.buf()) )
	{ err = BufferString( "cannot create '", survdir, "'" ); return false; }
    // The results are not looked at: changeDir() creates a folder that is still absent when
    // something is first indexed in it.
    for ( const auto& d : stddirs )
	File::createDir( FilePath(survdir.buf(),d.dirname_).fullPath().buf() );
    return si.write( survdir.buf(), err );
}

bool IOMan::setSurvey( const char* dataroot, const char* survdirnm,
		       BufferString& err )
{
    // The survey info is read before anything is touched, so a failure leaves the current survey
    // in place. Both notifications run without the lock taken here: surveyToBeChanged while the
    // old survey is still set, surveyChanged once the new one is.
    const BufferString survdir = FilePath( dataroot, survdirnm ).fullPath();
    SurveyInfo si;
    if ( !si.read(survdir.buf(),err) )
	return false;
    surveyToBeChanged.trigger();
    {
	std::lock_guard<std::recursive_mutex> lock( lock_ );
	survdir_ = survdir;
	// The cache is keyed by group ID alone, and those IDs are the same in all surveys, so entries
	// of the old survey would otherwise be looked up under the new one.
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
    // An empty result means an unknown group. indexPath() passes it on, and getDir() and
    // changeDir() test for it before they touch the disk.
    for ( const auto& d : stddirs )
	if ( d.id_ == grpid )
	    return FilePath( survdir_.buf(), d.dirname_ ).fullPath();
    return BufferString();
}

static const char* sKeyOmf = ".omf";
static const char* sKeyOmfType = "Object Management file";
static const char* sKeyNextID = "Next ID";
static const char* sKeyPending = "Pending";

BufferString IOMan::indexPath( int grpid ) const
{
    const BufferString path = dirPath( grpid );
    return path.isEmpty() ? path : FilePath( path.buf(), sKeyOmf ).fullPath();
}

static void getStamp( const char* fnm, od_int64* st4 )
{
    // Fills four numbers that together identify one version of the file. If it cannot be examined
    // all are -1, which also compares equal to itself, so a folder without an index is cached as
    // empty until an index appears.
    struct stat st;
    if ( ::stat(fnm,&st) != 0 )
	{ st4[0] = st4[1] = st4[2] = st4[3] = -1; return; }
    // Every write renames a new file over the index: a new inode.
    st4[0] = od_int64( st.st_ino );
    st4[1] = od_int64( st.st_size );
    st4[2] = od_int64( st.st_mtim.tv_sec );
    st4[3] = od_int64( st.st_mtim.tv_nsec );
}

static bool isEntryNumber( const char* txt, int& nr )
{
    // At most nine digits keeps the value at 999999999 or less, which fits an int, so atoi cannot
    // overflow. Signs and blanks are refused, while leading zeros are accepted: '007' gives 7.
    if ( !txt || !*txt || std::strlen(txt) > 9 ) return false;
    for ( const char* p=txt; *p; p++ )
	if ( *p < '0' || *p > '9' ) return false;
    nr = std::atoi( txt );
    return true;
}

// The lines of an index that does not parse as a whole, one at a time:
// what parses goes into iop, the rest is told with its line number.
static void readLines( const std::string& text, const char* omf, IOPar& iop,
		       BufferStringSet& problems )
{
    size_t pos = 0;
    int lnr = 0;
    bool ended = false;
    while ( pos < text.size() )
    {
	lnr++;
	size_t eol = text.find( '\n', pos );
	const bool complete = eol != std::string::npos;
	if ( !complete ) eol = text.size();
	std::string line = text.substr( pos, eol-pos );
	pos = eol + 1;
	if ( !line.empty() && line.back() == '\r' ) line.pop_back();
	// The type line was already checked by readIndex() and is no key-value line, so it is skipped
	// but still counted, which keeps the reported numbers equal to those in the file.
	if ( lnr == 1 && line.rfind("#IOPar",0) == 0 )
	    continue;
	if ( ended )
	{
	    if ( !line.empty() )
		problems.add( BufferString("IOMan - line ",lnr," of '")
			.add(omf).add("' follows the end marker") );
	    continue;
	}
	if ( line == "#end" && complete )
	    { ended = true; continue; }
	if ( !complete )
	{
	    problems.add( BufferString("IOMan - line ",lnr," of '").add(omf)
		    .add("' is cut off (the index is truncated)") );
	    break;
	}
	IOPar one;
	if ( !one.fromFileText((line+"\n#end\n").c_str(),nullptr,false) )
	{
	    BufferString why( one.errMsg() );
	    why.replace( "IOPar::read - ", "" );
	    why.replace( " at line 1", "" );
	    problems.add( BufferString("IOMan - line ",lnr," of '").add(omf)
		    .add("' does not parse (").add(why).add(")") );
	    continue;
	}
	for ( int idx=0; idx<one.size(); idx++ )
	    iop.add( one.getKey(idx).buf(), one.getValue(idx).buf() );
    }
    if ( !ended && lnr > 0 )
	problems.add( BufferString("IOMan - the entry index '",omf,
				   "' is damaged: it has no end marker") );
}

void IOMan::readIndex( int grpid, Dir& dir ) const
{
    dir = Dir();
    dir.read_ = true;
    const BufferString omf = indexPath( grpid );
    // The stamp is taken before the content is read. If another process replaces the index in
    // between, the stored stamp is the older one and the next getDir() reads again; the other way
    // round, old content would pass as current.
    getStamp( omf.buf(), dir.stamp_ );
    if ( dir.stamp_[0] < 0 ) return;	// a folder without objects yet
    BufferString content;
    IOPar iop;
    // The length comparison catches a zero byte inside the file, which would make the text
    // functions below see just the part before it.
    if ( !File::getContent(omf.buf(),content)
      || int(std::strlen(content.buf())) != content.size()
      || !content.startsWith(BufferString("#IOPar ",sKeyOmfType).buf()) )
    {
	// Not an index at all: nothing of it is used
	iop.read( omf.buf(), sKeyOmfType, true );
	// With unreadable_ set, changeDir() refuses to write, so the file on disk stays as it is
	// found.
	dir.unreadable_ = true;
	dir.problems_.add( BufferString("IOMan - the entry index '",omf,
				"' is damaged and is not used: ")
			   .add(iop.errMsg()) );
	dir.whyunreadable_ = dir.problems_.last();
	return;
    }
    std::string text( content.buf() );
    // Indexes written before the checksum have none.
    BufferString sumerr;
    // The checksum line is taken out of the text here, so it does not reach the parser. A mismatch
    // gives a warning and does not stop reading or writing. The test depends on the word
    // 'mismatch' in the message of checkHeaderText().
    if ( !ObjFile::checkHeaderText(text,false,sumerr)
      && sumerr.contains("mismatch") )
	dir.warnings_.add( BufferString("IOMan - the entry index '",omf,
		"' does not match its checksum: it was changed outside the data"
		" store or is damaged; it is read where it parses") );
    if ( !iop.fromFileText(text.c_str(),sKeyOmfType,true,omf.buf()) )
    {
	// Read where it parses; a change would lose what does not
	BufferStringSet lineprobs;
	readLines( text, omf.buf(), iop, lineprobs );
	for ( auto& msg : lineprobs )
	    msg.add( "; the index is not changed until it is mended" );
	dir.problems_.add( lineprobs );
	dir.unreadable_ = true;
	if ( !lineprobs.isEmpty() )
	    dir.whyunreadable_ = lineprobs.get( 0 );
    }

    // Line numbers only for what is told: found once, when needed.
    std::map<std::string,int> firstlines;
    // Maps the text before the first colon, and the text up to and including the first dot, to the
    // line where it first occurs. A line '3.Name: Top' is thus found under '3.Name' and '3.', so
    // an entry is located by its number plus a dot. An unknown key gives 0.
    auto lineOf = [&text,&firstlines]( const std::string& key )
    {
	if ( firstlines.empty() )
	{
	    int lnr = 0;
	    for ( size_t pos=0; pos<text.size(); )
	    {
		lnr++;
		size_t eol = text.find( '\n', pos );
		if ( eol == std::string::npos ) eol = text.size();
		const size_t colon = text.find( ':', pos );
		if ( colon < eol )
		    firstlines.emplace( text.substr(pos,colon-pos), lnr );
		const size_t dot = text.find( '.', pos );
		if ( dot < eol )
		    firstlines.emplace( text.substr(pos,dot-pos+1), lnr );
		pos = eol + 1;
	    }
	}
	auto it = firstlines.find( key );
	return it == firstlines.end() ? 0 : it->second;
    };
    auto lineTxt = [&lineOf]( const std::string& key )
    {
	const int lnr = lineOf( key );
	return lnr > 0 ? BufferString( " (line ", lnr, ")" ) : BufferString();
    };

    // An absent Next ID is accepted, since addNewEntry() also looks at the IDs in use. One that is
    // present but no number, or below 1, blocks changes.
    if ( iop.hasKey(sKeyNextID) && (!iop.get(sKeyNextID,dir.nextid_)
				    || dir.nextid_ < 1) )
    {
	dir.unreadable_ = true;
	dir.problems_.add( BufferString("IOMan - the entry index '",omf,
		"' is damaged: '",sKeyNextID,"' is '")
		.add(iop.find(sKeyNextID)).add("'")
		.add(lineTxt(sKeyNextID)).add("; it is not changed") );
	if ( dir.whyunreadable_.isEmpty() )
	    dir.whyunreadable_ = dir.problems_.last();
    }

    // One pass over the lines: every change reads the whole index.
    std::map<int,IOPar> blocks;
    for ( int idx=0; idx<iop.size(); idx++ )
    {
	const BufferString& key = iop.getKey( idx );
	if ( key == sKeyNextID || key == ObjFile::sKeyHeaderChecksum() )
	    continue;
	// Splits at the first dot only: '12.Pars.Type' goes to block 12 as 'Pars.Type'. A key such as
	// 'x2.ID' has no entry number and ends up in extra_, which writeIndex() writes back.
	const char* dot = std::strchr( key.buf(), '.' );
	int nr = -1;
	if ( dot && isEntryNumber(std::string(key.buf(),dot).c_str(),nr) )
	{
	    blocks[nr].add( dot+1, iop.getValue(idx).buf() );
	    continue;
	}
	dir.extra_.add( key.buf(), iop.getValue(idx).buf() );
	dir.problems_.add( BufferString("IOMan - line '",key,"' of '")
		.add(omf).add("'").add(lineTxt(key.stdStr()))
		.add(" belongs to no entry; it is kept as it is") );
    }

    std::map<int,int> ids;	// ID, entry number
    const BufferString folder = dirPath( grpid );
    // Blocks come in order of entry number, so of two entries with the same ID the lower number
    // wins: if 2 and 5 both hold ID 7, entry 5 is called damaged. An ID is registered only once
    // its entry has passed all tests, so a damaged entry does not bar a later sound one.
    for ( const auto& block : blocks )
    {
	const int nr = block.first;
	const IOPar* sub = &block.second;
	Entry e;
	BufferString why;
	const bool hasid = sub->get( "ID", e.objid_ );
	if ( !hasid )
	    why = "no valid ID";
	else if ( e.objid_ < 1 || e.objid_ > maxObjectID() )
	    why = BufferString( "ID ", e.objid_, " out of range 1-" )
		    .add( maxObjectID() );
	else if ( ids.count(e.objid_) )
	    why = BufferString( "ID ", e.objid_, " used twice, also by entry " )
		    .add( ids[e.objid_] );
	if ( why.isEmpty() && (!sub->get("Name",e.name_) || e.name_.isEmpty()) )
	    why = "no name";
	if ( why.isEmpty() && (!sub->get("Group",e.group_)
			       || e.group_.isEmpty()) )
	    why = "no object kind";
	if ( why.isEmpty() && !sub->get("Translator",e.translator_) )
	    why = "no translator";
	if ( why.isEmpty() && (!sub->get("File",e.fnm_) || e.fnm_.isEmpty()) )
	    why = "no file name";
	const std::string nrkey = std::to_string( nr ) + ".";
	if ( !why.isEmpty() )
	{
	    BufferString nm; sub->get( "Name", nm );
	    BufferString msg( "IOMan - entry ", nr, " of '" );
	    msg.add( omf ).add( "'" ).add( lineTxt(nrkey) );
	    if ( !nm.isEmpty() ) msg.add( " ('" ).add( nm ).add( "')" );
	    msg.add( " is damaged (" ).add( why )
	       .add( "); it is left out and kept as it is" );
	    dir.problems_.add( msg );
	    // The raw block is kept so that writeIndex() can put it back unaltered. Its ID, if within
	    // range, is remembered so that addNewEntry() does not hand it out again.
	    dir.damaged_.push_back( *sub );
	    if ( hasid && e.objid_ > 0 && e.objid_ <= maxObjectID() )
		dir.damagedids_.push_back( e.objid_ );
	    continue;
	}
	PtrMan<IOPar> pars = sub->subselect( "Pars" );
	e.pars_ = *pars;
	sub->get( sKeyPending, e.writers_ );
	ids[e.objid_] = nr;
	// Complete entries have their data; pending ones get it later.
	if ( e.writers_.isEmpty() )
	{
	    // One look, no object made: a listing reads every entry
	    const BufferString datafnm = e.fnm_.startsWith("/") ? e.fnm_
			: BufferString( folder, "/", e.fnm_ );
	    struct stat st;
	    if ( ::stat(datafnm.buf(),&st) != 0 )
		dir.warnings_.add( BufferString("IOMan - entry ",nr," of '")
		    .add(omf).add("'").add(lineTxt(nrkey)).add(" ('")
		    .add(e.name_).add("'): its data file '")
		    .add(datafnm).add("' is missing") );
	}
	dir.entries_.push_back( e );
    }
}

IOMan::Dir* IOMan::getDir( int grpid ) const
{
    // The caller must hold lock_, as the result points into dirs_ and its content is replaced by
    // the next reread or change of this group. A folder with an unreadable index still yields a
    // Dir, holding what could be read.
    if ( survdir_.isEmpty() || dirPath(grpid).isEmpty() ) return nullptr;
    Dir& dir = dirs_[grpid];
    od_int64 now[4];
    getStamp( indexPath(grpid).buf(), now );
    if ( dir.read_ && std::equal(now,now+4,dir.stamp_) )
	return &dir;
    readIndex( grpid, dir );
    // Told once per read of the file, not per lookup, as a cache hit returns above.
    for ( const auto& msg : dir.problems_ )
	ErrMsg( msg );
    for ( const auto& msg : dir.warnings_ )
	UsrMsg( BufferString("Warning: ",msg) );
    return &dir;
}

bool IOMan::writeIndex( int grpid, const Dir& dir ) const
{
    IOPar iop;
    iop.set( sKeyNextID, dir.nextid_ );
    // Entries are numbered anew from 0 at each write, with the damaged ones after the good ones:
    // three entries and one damaged block become 0 to 2 and 3. The number is therefore no lasting
    // handle; the ID is.
    int nr = 0;
    // Appended, not set: the keys are new, and a search for each would make
    // large indexes slow.
    auto addBlock = [&iop,&nr]( const IOPar& sub )
    {
	const BufferString prefix( toString(nr++).c_str(), "." );
	for ( int idx=0; idx<sub.size(); idx++ )
	    iop.add( BufferString(prefix,sub.getKey(idx)).buf(),
		     sub.getValue(idx).buf() );
    };
    for ( const Entry& e : dir.entries_ )
    {
	IOPar sub;
	sub.set( "ID", e.objid_ ); sub.set( "Name", e.name_ );
	sub.set( "Group", e.group_ ); sub.set( "Translator", e.translator_ );
	sub.set( "File", e.fnm_ );
	if ( !e.writers_.isEmpty() )
	    sub.set( sKeyPending, e.writers_ );
	sub.mergeComp( e.pars_, "Pars" );
	addBlock( sub );
    }
    for ( const IOPar& raw : dir.damaged_ )
	addBlock( raw );
    for ( int idx=0; idx<dir.extra_.size(); idx++ )
	iop.add( dir.extra_.getKey(idx).buf(), dir.extra_.getValue(idx).buf() );
    const BufferString omf = indexPath( grpid );
    // The checksum tells an index changed outside the data store.
    std::string text = iop.toFileText( sKeyOmfType ).stdStr();
    // Has to be the last step on the text, since a later edit would no longer match the checksum.
    ObjFile::sealHeaderText( text );
    BufferString err;
    // getDir() reads without the lock file, so it relies on the index being replaced as a whole:
    // it finds the old or the new one, not a half-written one.
    if ( !File::writeAtomic(omf.buf(),text.data(),od_int64(text.size()),err) )
    {
	errmsg_ = BufferString( "IOMan - cannot write the entry index '", omf,
				"': " ).add( err );
	return false;
    }
    return true;
}

bool IOMan::hasData( int grpid, const Entry& e ) const
{
    // Having data means that the main file exists; its size and content are not looked at. A
    // writer's file thus makes the entry complete as soon as it appears under its final name.
    PtrMan<IOObj> obj = toIOObj( grpid, e );
    return obj->implExists( true );
}

bool IOMan::isVisible( int grpid, const Entry& e ) const
{
    // A pending entry is shown to its own writers, and to others once its file exists. The two
    // cheap tests come first to spare a disk access.
    return e.writers_.isEmpty() || e.writers_.isPresent(myStamp().buf())
	|| hasData( grpid, e );
}

bool IOMan::tidy( int grpid, Dir& dir ) const
{
    bool changed = false;
    std::map<std::string,bool> alive;	// one look per writer
    auto isAlive = [&alive]( const BufferString& stamp )
    {
	auto it = alive.find( stamp.stdStr() );
	if ( it == alive.end() )
	    it = alive.emplace( stamp.stdStr(),
			File::isProcessStampAlive(stamp.buf()) ).first;
	return it->second;
    };
    // Runs backwards because erasing shifts the later entries. Data is looked for before the
    // writers are judged, so an entry whose writer stored its data and then ended is kept. With a
    // dead writer A and a live B, A is removed and the entry stays; with both dead and no file, it
    // goes.
    for ( size_t idx=dir.entries_.size(); idx-->0; )
    {
	Entry& e = dir.entries_[idx];
	if ( e.writers_.isEmpty() ) continue;
	if ( hasData(grpid,e) )
	    { e.writers_.setEmpty(); changed = true; continue; }
	for ( int iw=e.writers_.size()-1; iw>=0; iw-- )
	    if ( !isAlive(e.writers_.get(iw)) )
		{ e.writers_.removeSingle( iw ); changed = true; }
	if ( e.writers_.isEmpty() )	// its writers died before the data
	    dir.entries_.erase( dir.entries_.begin() + idx );
    }
    return changed;
}

bool IOMan::changeDir( int grpid, const std::function<bool(Dir&)>& change )
{
    // Call with lock_ held. Returns true when 'change' returned true and the index was written;
    // false means a failure or simply nothing to change, so callers tell these apart with flags of
    // their own. A 'change' that returns false must leave the Dir as it was, because tidying alone
    // can cause a write of that same Dir.
    errmsg_.setEmpty();
    const BufferString path = dirPath( grpid );
    if ( survdir_.isEmpty() || path.isEmpty() )
	{ errmsg_ = "IOMan - no survey or no such object kind"; return false; }
    if ( !File::isDirectory(path.buf()) && !File::createDir(path.buf()) )
	{ errmsg_ = BufferString( "IOMan - cannot create '", path, "'" );
	  return false; }
    // Held until return, so reading, changing and writing form one step between processes. Without
    // it two processes could read the same Next ID, and the second write would wipe out the entry
    // of the first.
    const File::ExclusiveLock lock( FilePath(path.buf(),".omf.lock")
					.fullPath().buf() );
    if ( !lock.isLocked() )
	{ errmsg_ = BufferString( "IOMan - ", lock.errMsg() ); return false; }
    Dir fresh;
    readIndex( grpid, fresh );
    // Writing what was parsed would drop the lines that were not.
    if ( fresh.unreadable_ )
    {
	errmsg_ = !fresh.whyunreadable_.isEmpty() ? fresh.whyunreadable_
		: fresh.problems_.isEmpty() ? BufferString("IOMan - damaged"
		" entry index") : fresh.problems_.get( 0 );
	return false;
    }
    // What dead writers left goes even when the change itself is not made.
    const bool tidied = tidy( grpid, fresh );
    const bool changed = change( fresh );
    if ( !changed && !tidied )
	return false;
    File::removeStaleTemps( path.buf() );
    if ( !writeIndex(grpid,fresh) )
	return false;
    // Stamped after the write and still under the lock file, so the next getDir() accepts this
    // copy and does not reread our own change.
    getStamp( indexPath(grpid).buf(), fresh.stamp_ );
    dirs_[grpid] = fresh;
    return changed;
}

IOObj* IOMan::toIOObj( int grpid, const Entry& e ) const
{
    // The new object belongs to the caller and carries copies of the pars; edits to it reach the
    // index through commitChanges().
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
    // A hidden pending entry gives null just like an unknown ID. A non-null result is the caller's
    // to delete.
    for ( const Entry& e : dir->entries_ )
	if ( e.objid_ == key.objectID() )
	    return isVisible( key.groupID(), e ) ? toIOObj( key.groupID(), e )
						 : nullptr;
    return nullptr;
}

IOObj* IOMan::getLocal( const char* nm, const char* trgroup ) const
{
    std::lock_guard<std::recursive_mutex> lock( lock_ );
    // Folders are searched in table order and the first match wins: a name present in both
    // Seismics and Surfaces gives the one in Seismics unless trgroup tells them apart. An empty or
    // null trgroup matches all groups.
    for ( int st=0; st<IOObjContext::nrStdDirs(); st++ )
    {
	const int grpid = IOObjContext::getStdDirData(st)->id_;
	const Dir* dir = getDir( grpid );
	if ( !dir ) continue;
	for ( const Entry& e : dir->entries_ )
	    if ( e.name_ == nm && (!trgroup || !*trgroup || e.group_ == trgroup)
	      && isVisible(grpid,e) )
		return toIOObj( grpid, e );
    }
    return nullptr;
}

void IOMan::getEntries( const IOObjContext& ctxt, ObjectSet<IOObj>& objs ) const
{
    std::lock_guard<std::recursive_mutex> lock( lock_ );
    const int grpid = ctxt.getSelKey().groupID();
    const Dir* dir = getDir( grpid );
    if ( !dir ) return;
    for ( const Entry& e : dir->entries_ )
    {
	// Objects are added to what objs already holds, and the owner of the set has to free them;
	// those the context refuses are deleted here.
	if ( !isVisible(grpid,e) ) continue;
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

BufferString IOMan::errMsg() const
{
    std::lock_guard<std::recursive_mutex> lock( lock_ );
    return errmsg_;
}

bool IOMan::checkIndexes( BufferStringSet& msgs ) const
{
    std::lock_guard<std::recursive_mutex> lock( lock_ );
    bool allok = true;
    // Goes through getDir(), so an index changed since the last look is read again first. Warnings
    // such as a missing data file also make the result false, and messages are appended to msgs.
    for ( int st=0; st<IOObjContext::nrStdDirs(); st++ )
    {
	const Dir* dir = getDir( IOObjContext::getStdDirData(st)->id_ );
	if ( !dir || (dir->problems_.isEmpty() && dir->warnings_.isEmpty()) )
	    continue;
	allok = false;
	msgs.add( dir->problems_ );
	msgs.add( dir->warnings_ );
    }
    return allok;
}

static BufferString safeFileName( const char* nm )
{
    BufferString res;
    for ( const char* p = nm ? nm : ""; *p; p++ )
    {
	// The cast matters: isalnum() is undefined for negative values, which a plain char can hold
	// for non-ASCII bytes.
	const unsigned char c = (unsigned char)*p;
	res.add( std::isalnum(c) || c=='-' || c=='_' ? char(c) : '_' );
	// The name is limited to 60 characters. 'Top A/1' and 'Top A 1' both become 'Top_A_1'; the ID
	// that addNewEntry() appends keeps their files apart.
	if ( res.size() >= 60 ) break;
    }
    return res.isEmpty() ? BufferString("object") : res;
}

bool IOMan::addNewEntry( int grpid, Dir& dir, const IOObjContext& ctxt,
			 const char* nm, MultiID& key )
{
    // Takes the highest of Next ID and one above all IDs seen. With Next ID 5, an entry with ID 7
    // and a damaged one with ID 9, the new ID is 10 and Next ID becomes 11. As Next ID is stored,
    // the ID of a removed entry is not given out again. The sum is done in 64 bits so that adding
    // 1 cannot overflow.
    od_int64 id = dir.nextid_;
    for ( const Entry& e : dir.entries_ )
	id = std::max( id, od_int64(e.objid_)+1 );
    for ( const int did : dir.damagedids_ )
	id = std::max( id, od_int64(did)+1 );
    if ( id > maxObjectID() )
    {
	errmsg_ = BufferString( "IOMan::createEntry - no object ID left"
		" in '", indexPath(grpid), "': the IDs have reached " )
		.add( maxObjectID() );
	return false;
    }
    Entry e;
    e.objid_ = int( id );
    e.name_ = nm; e.group_ = ctxt.trgroup_;
    e.translator_ = ctxt.deftransl_;
    e.fnm_ = BufferString( safeFileName(nm).buf(), "_" ).add( e.objid_ );
    if ( !ctxt.ext_.isEmpty() ) e.fnm_.add( "." ).add( ctxt.ext_ );
    // Starts as pending on this process: other processes do not see it until the data file exists,
    // and tidy() drops it if this process dies first.
    e.writers_.add( myStamp() );
    dir.entries_.push_back( e );
    dir.nextid_ = id + 1;
    key = MultiID( grpid, e.objid_ );
    return true;
}

IOObj* IOMan::createEntry( const IOObjContext& ctxt, const char* nm )
{
    MultiID key;
    bool isnew = false, existing = false;
    {
	std::lock_guard<std::recursive_mutex> lock( lock_ );
	const int grpid = ctxt.getSelKey().groupID();
	if ( !nm || !*nm )
	    { errmsg_ = "IOMan::createEntry - no name given"; return nullptr; }
	const bool ok = changeDir( grpid, [&]( Dir& dir )
	{
	    for ( Entry& e : dir.entries_ )
	    {
		if ( e.name_ != nm || e.group_ != ctxt.trgroup_ ) continue;
		// The key is set before the decision to write, so an existing entry is returned even
		// though the change reports false.
		key = MultiID( grpid, e.objid_ );
		existing = true;
		// Another live process is writing its first data too: it
		// must not be removed if that one dies.
		if ( !e.writers_.isEmpty()
		  && !e.writers_.isPresent(myStamp().buf()) )
		    { e.writers_.add( myStamp() ); return true; }
		return false;
	    }
	    if ( !addNewEntry(grpid,dir,ctxt,nm,key) )
		return false;
	    isnew = true;
	    return true;
	} );
	// An existing entry needs no change; a new one must be written.
	if ( !ok && !existing )
	{
	    ErrMsg( errmsg_ );
	    return nullptr;
	}
    }
    // Triggered after the lock taken above is released, so that a handler waiting for another
    // thread that needs IOMan does not block it.
    if ( isnew )
	entryAdded.trigger( key );
    return get( key );
}

IOObj* IOMan::claimEntry( const IOObjContext& ctxt, const char* nm,
			  bool replace, bool& exists, bool& bymaker,
			  bool& hasdata )
{
    // On refusal the result is null and exists is true. hasdata and bymaker also describe an entry
    // that is taken over with replace, so they can be true along with a returned object.
    exists = bymaker = hasdata = false;
    MultiID key;
    bool isnew = false, refused = false;
    {
	std::lock_guard<std::recursive_mutex> lock( lock_ );
	const int grpid = ctxt.getSelKey().groupID();
	if ( !nm || !*nm )
	    { errmsg_ = "IOMan::claimEntry - no name given"; return nullptr; }
	bool failed = false, wanted = false;
	BufferString damage;
	const bool changed = changeDir( grpid, [&]( Dir& dir )
	{
	    // A new output would be indexed beside what does not read: the
	    // run would store its data and still end with the index's error
	    if ( !dir.problems_.isEmpty() )
		{ damage = dir.problems_.get( 0 ); return false; }
	    // The fresh read has dropped the writers of complete data and
	    // those that died: writers left are live and have no data yet.
	    for ( Entry& e : dir.entries_ )
	    {
		if ( e.name_ != nm || e.group_ != ctxt.trgroup_ ) continue;
		key = MultiID( grpid, e.objid_ );
		if ( e.writers_.isEmpty() )
		{
		    // An entry without writers can still lack its file, for instance when that was deleted
		    // by hand; the name counts as taken all the same.
		    hasdata = hasData( grpid, e );
		    refused = !replace;
		    return false;
		}
		// Claiming again what this process is already making succeeds without a write, even when
		// replace is false.
		if ( e.writers_.isPresent(myStamp().buf()) )
		    return false;
		bymaker = true;
		if ( !replace )
		    { refused = true; return false; }
		// Joining as a second writer keeps the entry alive if the first process ends without data.
		e.writers_.add( myStamp() );
		return wanted = true;
	    }
	    failed = !addNewEntry( grpid, dir, ctxt, nm, key );
	    isnew = wanted = !failed;
	    return isnew;
	} );
	// The claim is not in the index when writing it failed (a full disk)
	if ( wanted && !changed )
	{
	    // This test has to come before the one on the key, because key was already filled in by
	    // the change although the index on disk does not have the claim.
	    const BufferString why( errmsg_ );
	    errmsg_ = BufferString( "IOMan::claimEntry - cannot claim '", nm,
				    "'" );
	    if ( !why.isEmpty() ) errmsg_.add( ": " ).add( why );
	    return nullptr;
	}
	if ( !damage.isEmpty() )
	{
	    errmsg_ = BufferString( "IOMan::claimEntry - '", nm, "' is not"
		" made: the entry index it would go into is not written into"
		" until it is mended (" ).add( damage ).add( ")" );
	    return nullptr;
	}
	if ( refused )
	{
	    exists = true;
	    errmsg_ = BufferString( "IOMan::claimEntry - '", nm, "' exists" );
	    if ( bymaker ) errmsg_.add( " (another run is making it)" );
	    return nullptr;
	}
	// No key means that the change was not reached, as with a failed lock, or that no ID was left.
	// The message set there is kept.
	if ( key.isUdf() )
	{
	    if ( errmsg_.isEmpty() )
		errmsg_ = BufferString( "IOMan::claimEntry - cannot claim '",
					nm, "'" );
	    return nullptr;
	}
    }
    if ( isnew )
	entryAdded.trigger( key );
    // The locks are released by now, so another process may have removed the entry in the
    // meantime.
    IOObj* obj = get( key );
    if ( !obj )
	errmsg_ = BufferString( "IOMan::claimEntry - the entry of '", nm,
				"' went while it was claimed" );
    return obj;
}

bool IOMan::releaseClaim( const MultiID& key )
{
    bool removed = false;
    {
	std::lock_guard<std::recursive_mutex> lock( lock_ );
	changeDir( key.groupID(), [&]( Dir& dir )
	{
	    for ( size_t idx=0; idx<dir.entries_.size(); idx++ )
	    {
		Entry& e = dir.entries_[idx];
		if ( e.objid_ != key.objectID() ) continue;
		// changeDir() has already cleared the writers of an entry with data, so finished output is
		// not found here and stays. If another live writer remains, this stamp goes but the entry
		// stays, and the result is false.
		const int myidx = e.writers_.indexOf( myStamp().buf() );
		if ( myidx < 0 ) return false;
		e.writers_.removeSingle( myidx );
		if ( e.writers_.isEmpty() && !hasData(key.groupID(),e) )
		    { dir.entries_.erase( dir.entries_.begin()+idx );
		      removed = true; }
		return true;
	    }
	    return false;
	} );
    }
    if ( removed )
	entryRemoved.trigger( key );
    return removed;
}

bool IOMan::commitChanges( const IOObj& obj )
{
    std::lock_guard<std::recursive_mutex> lock( lock_ );
    const MultiID& key = obj.key();
    const bool ok = changeDir( key.groupID(), [&]( Dir& dir )
    {
	for ( Entry& e : dir.entries_ )
	{
	    if ( e.objid_ != key.objectID() ) continue;
	    // All stored fields but the ID and the writers are replaced, so a commit during writing
	    // leaves the entry pending.
	    e.name_ = obj.name(); e.group_ = obj.group();
	    e.translator_ = obj.translator(); e.fnm_ = obj.fileName();
	    e.pars_ = obj.pars();
	    return true;
	}
	errmsg_ = BufferString( "IOMan::commitChanges - no entry ",
				key.toString(), " in '" )
		.add( indexPath(key.groupID()) ).add( "'" );
	return false;
    } );
    if ( !ok ) ErrMsg( errmsg_ );
    return ok;
}

bool IOMan::removeEntry( const MultiID& key )
{
    {
	std::lock_guard<std::recursive_mutex> lock( lock_ );
	const bool ok = changeDir( key.groupID(), [&]( Dir& dir )
	{
	    auto it = std::find_if( dir.entries_.begin(), dir.entries_.end(),
		[&key]( const Entry& e ) { return e.objid_ == key.objectID(); } );
	    if ( it == dir.entries_.end() ) return false;
	    // Takes out the index entry alone; the data file is left untouched.
	    dir.entries_.erase( it );
	    return true;
	} );
	if ( !ok ) return false;
    }
    entryRemoved.trigger( key );
    return true;
}

bool IOMan::setDataComplete( const MultiID& key )
{
    std::lock_guard<std::recursive_mutex> lock( lock_ );
    const Dir* dir = getDir( key.groupID() );
    if ( !dir ) return false;
    for ( const Entry& e : dir->entries_ )
    {
	if ( e.objid_ != key.objectID() ) continue;
	// Already complete, so neither the lock file nor a write is needed.
	if ( e.writers_.isEmpty() ) return true;
	if ( !hasData(key.groupID(),e) ) return false;
	// The fresh read under the lock drops the writers of complete data.
	return changeDir( key.groupID(), []( Dir& ) { return true; } );
    }
    return false;
}

// New entries of this process that never got their data go with it.
void IOMan::dropUnfinished()
{
    std::lock_guard<std::recursive_mutex> lock( lock_ );
    if ( survdir_.isEmpty() )
	return;
    // The groups are gathered first because changeDir() replaces the cached Dir, and with it the
    // entries this loop walks over.
    std::vector<int> grpids;
    for ( const auto& it : dirs_ )
	for ( const Entry& e : it.second.entries_ )
	    if ( e.writers_.isPresent(myStamp().buf()) )
		{ grpids.push_back( it.first ); break; }
    for ( const int grpid : grpids )
	changeDir( grpid, [&]( Dir& dir )
	{
	    for ( size_t idx=dir.entries_.size(); idx-->0; )
	    {
		Entry& e = dir.entries_[idx];
		const int myidx = e.writers_.indexOf( myStamp().buf() );
		if ( myidx < 0 ) continue;
		// Entries whose data arrived have lost their writers in tidy() and are skipped above;
		// those shared with another live writer lose just this stamp.
		e.writers_.removeSingle( myidx );
		if ( e.writers_.isEmpty() )
		    dir.entries_.erase( dir.entries_.begin() + idx );
	    }
	    return true;
	} );
}

IODirEntryList::IODirEntryList( const IODir& dir, const IOObjContext& ctxt )
{
    IOObjContext c( ctxt );
    // Finds the folder type that belongs to the directory's group ID, as the context selects by
    // type. If none matches, the type in ctxt stays. The count is taken once, here, and does not
    // follow later changes.
    for ( int st=0; st<IOObjContext::nrStdDirs(); st++ )
	if ( IOObjContext::getStdDirData(st)->id_ == dir.key().groupID() )
	    c.stdseltype_ = IOObjContext::StdSelType(st);
    nr_ = IOM().nrEntries( c );
}
