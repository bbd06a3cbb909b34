// Every stored object kind against damaged, truncated and missing files, and
// against a write that fails half-way.

#include "emfault3d.h"
#include "emhorizon2d.h"
#include "emhorizon3d.h"
#include "emmanager.h"
#include "errmsg.h"
#include "file.h"
#include "filepath.h"
#include "ioman.h"
#include "pickset.h"
#include "ptrman.h"
#include "randomline.h"
#include "surveyfixture.h"
#include "welldata.h"
#include <gtest/gtest.h>
#include <csignal>
#include <fstream>
#include <functional>
#include <random>
#include <sys/resource.h>

namespace
{
// Shared by both fixtures and by reopen(), which has to find the directory that SetUp() created.
const char* sSurvDir = "Store_Survey";

// One object kind: writes version v of a test object into the entry, reads
// it back and tells the version it found.
struct Kind
{
    // Becomes part of the entry name and of the generated test name, so it is limited to letters,
    // digits and underscores.
    const char*		name;
    // A function pointer, so that the context is not asked for until a test calls it with a survey
    // in place.
    const IOObjContext&	(*ctxt)();
    // Returns false with the reason in err; v goes into one coordinate or Z value that read can
    // recover.
    std::function<bool(const MultiID&,int v,BufferString& err)> write;
    // Sets v only when the object could be read.
    std::function<bool(const MultiID&,int& v,BufferString& err)> read;
};

// The key must be set before saver() is asked for. Without a saver the result is false and err
// keeps its old text, as there is no executor to take a message from.
bool saveEM( EM::EMObject& obj, const MultiID& key, BufferString& err )
{
    obj.setMultiID( key );
    PtrMan<Executor> exec = obj.saver();
    const bool ok = exec && exec->execute();
    if ( !ok && exec ) err = exec->uiMessage().getFullString();
    return ok;
}

template <class T>
T* loadEM( const MultiID& key, RefMan<EM::EMObject>& holder,
	   BufferString& err )
{
    // Has to exist before the load starts, or it would not see the error logged during it.
    OD::LogRecorder rec;
    holder = EM::EMM().loadIfNotFullyLoaded( key );
    if ( !holder )
    {
	// The marker added below when the log lacks this text is what the damage test looks for. Just
	// the first four kinds load through here, so the log check covers those.
	err = EM::EMM().errMsg().getFullString();
	// The reason also went to the error log.
	if ( !rec.hasError(err.buf()) ) err.add( " [not logged]" );
	// On success the pointer returned below stays valid only while the caller's holder lives,
	// since loading itself takes no reference. An object of another type also gives null, but
	// leaves err untouched.
	return nullptr;
    }
    return dynamic_cast<T*>( holder.ptr() );
}

// The order fixes the test parameters: 0 is Horizon3D, 6 is RandomLines. This also runs while test
// names are generated, before any survey exists, so it may build closures but not touch the
// survey.
std::vector<Kind> kinds()
{
    std::vector<Kind> ks;
    ks.push_back( { "Horizon3D", &EMHorizon3DTranslatorGroup::ioContext,
	[]( const MultiID& key, int v, BufferString& err ) {
	    // Nodes run from 100 to 120 by 2 and 300 to 340 by 4; the reader's 110/320 is node (5,5).
	    RefMan<EM::Horizon3D> hor = EM::Horizon3D::createWithConstZ(
		float(v), TrcKeySampling(BinID(100,300),BinID(120,340),
					 BinID(2,4)) );
	    // Gives the file an attribute besides the Z values, with one node filled. The reader does
	    // not check it.
	    const int idx = hor->auxdata.addAuxData( "Amp" );
	    hor->auxdata.setAuxDataVal( idx, TrcKey(BinID(104,308)), 2.f*v );
	    return saveEM( *hor, key, err ); },
	[]( const MultiID& key, int& v, BufferString& err ) {
	    RefMan<EM::EMObject> h;
	    auto* hor = loadEM<EM::Horizon3D>( key, h, err );
	    if ( !hor ) return false;
	    v = int( hor->getZ(BinID(110,320)) );
	    return true; } } );
    ks.push_back( { "Horizon2D", &EMHorizon2DTranslatorGroup::ioContext,
	[]( const MultiID& key, int v, BufferString& err ) {
	    RefMan<EM::EMObject> obj = EM::EMM().createTempObject(
					EM::Horizon2D::typeStr() );
	    auto* hor = dynamic_cast<EM::Horizon2D*>( obj.ptr() );
	    // The line has to be there first: setZ() refuses a line the horizon does not know.
	    hor->geometry().addLine( Pos::GeomID(3), "L3" );
	    for ( int trc=1; trc<=30; trc++ )
		hor->setZ( Pos::GeomID(3), trc, float(v) );
	    return saveEM( *hor, key, err ); },
	[]( const MultiID& key, int& v, BufferString& err ) {
	    RefMan<EM::EMObject> h;
	    auto* hor = loadEM<EM::Horizon2D>( key, h, err );
	    if ( !hor ) return false;
	    v = int( hor->getZ(Pos::GeomID(3),15) );
	    return true; } } );
    // Faults and stick sets share geometry and code; just the context and the type string differ.
    // The writer captures isfss by value because it runs long after this loop has ended.
    for ( int isfss=0; isfss<2; isfss++ )
	ks.push_back( { isfss ? "FaultStickSet" : "Fault",
	    isfss ? &EMFaultStickSetTranslatorGroup::ioContext
		  : &EMFault3DTranslatorGroup::ioContext,
	    [isfss]( const MultiID& key, int v, BufferString& err ) {
		RefMan<EM::EMObject> obj = EM::EMM().createTempObject(
		    isfss ? EM::FaultStickSet::typeStr()
			  : EM::Fault3D::typeStr() );
		auto* flt = dynamic_cast<EM::FaultBase*>( obj.ptr() );
		// The version is the x of the first knot of the first stick, which the reader fetches with
		// getKnot(0,0). The second stick is the same for all versions.
		flt->geometry().addStick( { Coord3(v,1,0.5), Coord3(v,2,1.5) } );
		flt->geometry().addStick( { Coord3(7,8,0.1), Coord3(7,9,1.9) } );
		return saveEM( *flt, key, err ); },
	    []( const MultiID& key, int& v, BufferString& err ) {
		RefMan<EM::EMObject> h;
		auto* flt = loadEM<EM::FaultBase>( key, h, err );
		if ( !flt ) return false;
		v = int( flt->geometry().getKnot(0,0).x );
		return true; } } );
    ks.push_back( { "PickSet", &PickSetTranslatorGroup::ioContext,
	[]( const MultiID& key, int v, BufferString& err ) {
	    RefMan<Pick::Set> ps = new Pick::Set( "P" );
	    for ( int i=0; i<5; i++ )
		ps->add( Pick::Location(v,i,0.5) );
	    ps->setConnection( Pick::Set::Disp::Close );
	    PtrMan<IOObj> ioobj = IOM().get( key );
	    uiString msg;
	    const bool ok = PickSetTranslator::store( *ps, ioobj, msg );
	    err = msg.getFullString();
	    return ok; },
	[]( const MultiID& key, int& v, BufferString& err ) {
	    RefMan<Pick::Set> ps = new Pick::Set;
	    PtrMan<IOObj> ioobj = IOM().get( key );
	    uiString msg;
	    const bool ok = PickSetTranslator::retrieve( *ps, ioobj, msg );
	    err = msg.getFullString();
	    // The first pick is touched only after success, as a failed read may leave the set empty.
	    if ( ok ) v = int( ps->get(0).pos().x );
	    return ok; } } );
    ks.push_back( { "Well", &WellTranslatorGroup::ioContext,
	[]( const MultiID& key, int v, BufferString& err ) {
	    RefMan<Well::Data> wd = new Well::Data( "W" );
	    wd->info().surfacecoord_ = Coord( v, 2 );
	    wd->track().addPoint( Coord3(v,2,0), 0 );
	    wd->track().addPoint( Coord3(v,2,100), 100 );
	    wd->markers().add( Well::Marker("Top",50) );
	    PtrMan<IOObj> ioobj = IOM().get( key );
	    uiString msg;
	    const bool ok = Well::Writer::put( *ioobj, *wd, msg );
	    err = msg.getFullString();
	    return ok; },
	[]( const MultiID& key, int& v, BufferString& err ) {
	    // Without this, get() could hand out the well still in memory from an earlier read, and
	    // damage to the file would go unnoticed.
	    Well::MGR().removeObject( key );
	    RefMan<Well::Data> wd = Well::MGR().get( key );
	    err = Well::MGR().errMsg().getFullString();
	    if ( wd ) v = int( wd->info().surfacecoord_.x );
	    return bool(wd); } } );
    ks.push_back( { "RandomLines", &RandomLineSetTranslatorGroup::ioContext,
	[]( const MultiID& key, int v, BufferString& err ) {
	    Geometry::RandomLineSet rls;
	    auto* rl = new Geometry::RandomLine( "R" );
	    // The versions used, 7 and 3, lie outside the survey's inlines 100 to 200, so storing and
	    // retrieving must accept such nodes.
	    rl->addNode( BinID(v,300) ); rl->addNode( BinID(150,400) );
	    rls.addLine( rl );
	    PtrMan<IOObj> ioobj = IOM().get( key );
	    uiString msg;
	    const bool ok = RandomLineSetTranslator::store( rls, ioobj, msg );
	    err = msg.getFullString();
	    return ok; },
	[]( const MultiID& key, int& v, BufferString& err ) {
	    Geometry::RandomLineSet rls;
	    PtrMan<IOObj> ioobj = IOM().get( key );
	    uiString msg;
	    const bool ok = RandomLineSetTranslator::retrieve( rls, ioobj,
							       msg );
	    err = msg.getFullString();
	    if ( ok ) v = rls.get(0)->nodePosition(0).inl();
	    return ok; } } );
    return ks;
}

// The values index the name table in damageName(), so both lists need the same order.
enum Damage { Missing, Empty, TruncatedHalf, DropLastByte, FlipMiddle,
	      FlipLast, Appended, Garbage };
const char* damageName( Damage d )
{
    static const char* nms[] = { "Missing", "Empty", "TruncatedHalf",
	"DropLastByte", "FlipMiddle", "FlipLast", "Appended", "Garbage" };
    return nms[d];
}

void damage( const char* fnm, Damage d )
{
    // Returns at once, because the write at the end would create the file again.
    if ( d == Missing ) { File::remove( fnm ); return; }
    BufferString content;
    File::getContent( fnm, content );
    std::string s = content.stdStr();
    switch ( d )
    {
	case Empty:		s.clear(); break;
	case TruncatedHalf:	s.resize( s.size()/2 ); break;
	case DropLastByte:	s.pop_back(); break;
	// Flips one bit and keeps the length, so a size check cannot notice it; the reader has to
	// verify the content.
	case FlipMiddle:	s[s.size()/2] ^= 0x04; break;
	case FlipLast:		s.back() ^= 0x01; break;
	// All original bytes stay intact, so the reader must also notice what follows the expected
	// end.
	case Appended:		s.append( "\x01\x02\x03" ); break;
	case Garbage:
	{
	    // The fixed seed gives the same bytes on every run. The length stays that of the real
	    // file.
	    std::mt19937 rng( 3 );
	    for ( auto& c : s ) c = char( rng() & 0xff );
	    break;
	}
	default: break;
    }
    // Truncating matters for the shortened cases: otherwise the old tail would remain behind the
    // new content.
    std::ofstream strm( fnm, std::ios::binary | std::ios::trunc );
    strm.write( s.data(), std::streamsize(s.size()) );
}

// The parameter pairs an index into kinds() with a damage. Every combination gets its own
// temporary survey, so one damaged file cannot influence another test.
class StoreTest : public testing::TestWithParam<std::tuple<int,Damage>>
{
protected:
    void SetUp() override
    {
	root_ = File::makeTempDir( "storetest" );
	SurveyInfo si;
	si.setRanges( StepInterval<int>(100,200,2),
		      StepInterval<int>(300,500,4),
		      StepInterval<float>(0.f,2.f,0.004f) );
	BufferString err;
	ASSERT_TRUE( Survey::createAndSetSurvey(root_.buf(),sSurvDir,si,err) )
	    << err;
    }
    void TearDown() override	{ File::removeDir( root_.buf() ); }
    // A failing assertion in here returns from this helper only; the calling test continues.
    void reopen()
    {
	BufferString err;
	ASSERT_TRUE( IOM().setSurvey(root_.buf(),sSurvDir,err) ) << err;
    }
    BufferString root_;
};
}


TEST_P( StoreTest, DamagedObjectFailsWithNameAndFile )
{
    // A copy, since the vector returned by kinds() is gone after this statement.
    const Kind kind = kinds()[ std::get<0>(GetParam()) ];
    const Damage dmg = std::get<1>( GetParam() );
    const BufferString objnm( "Obj ", kind.name );
    PtrMan<IOObj> ioobj = IOM().createEntry( kind.ctxt(), objnm.buf() );
    ASSERT_TRUE( ioobj );
    BufferString err;
    ASSERT_TRUE( kind.write(ioobj->key(),7,err) ) << err;
    int v = 0;
    // Proves that the intact file can be read. Without it, a reader that always fails would pass
    // the checks below.
    ASSERT_TRUE( kind.read(ioobj->key(),v,err) ) << err;
    EXPECT_EQ( v, 7 );

    damage( ioobj->mainFileName().buf(), dmg );
    // Makes the next read go to disk instead of finding the object loaded above.
    reopen();
    err.setEmpty();
    EXPECT_FALSE( kind.read(ioobj->key(),v,err) );
    // The user must be able to tell both which object failed and which file is behind it.
    EXPECT_TRUE( err.contains(objnm.buf()) ) << err;
    EXPECT_TRUE( err.contains(ioobj->mainFileName().buf()) ) << err;
    EXPECT_FALSE( err.contains("[not logged]") ) << err;
}

// Seven kinds times eight damages make 56 tests, with names such as Fault_FlipLast. The upper
// bound 7 is exclusive and has to follow the length of kinds().
INSTANTIATE_TEST_SUITE_P( KindsAndDamages, StoreTest,
    testing::Combine( testing::Range(0,7),
	testing::Values(Missing,Empty,TruncatedHalf,DropLastByte,FlipMiddle,
			FlipLast,Appended,Garbage) ),
    []( const testing::TestParamInfo<std::tuple<int,Damage>>& i )
    { return std::string( kinds()[std::get<0>(i.param)].name ) + "_"
	   + damageName( std::get<1>(i.param) ); } );


namespace
{
class FailedWriteTest : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
	root_ = File::makeTempDir( "failwrite" );
	SurveyInfo si;
	si.setRanges( StepInterval<int>(100,200,2),
		      StepInterval<int>(300,500,4),
		      StepInterval<float>(0.f,2.f,0.004f) );
	BufferString err;
	ASSERT_TRUE( Survey::createAndSetSurvey(root_.buf(),sSurvDir,si,err) )
	    << err;
    }
    void TearDown() override	{ File::removeDir( root_.buf() ); }
    BufferString root_;
};

// While it lives, files of this process cannot grow past a few bytes: a
// real write failure, also for root.
struct FileSizeLimit
{
    FileSizeLimit( rlim_t maxbytes )
    {
	getrlimit( RLIMIT_FSIZE, &old_ );
	// Ignored before the limit is lowered: by default this signal ends the process, whereas
	// ignoring it makes the write itself return an error.
	oldsig_ = std::signal( SIGXFSZ, SIG_IGN );
	rlimit lim = old_;
	// Lowers the soft limit alone. The hard limit stays, so the destructor may raise the soft one
	// again without privileges.
	lim.rlim_cur = maxbytes;
	setrlimit( RLIMIT_FSIZE, &lim );
    }
    ~FileSizeLimit()
    {
	// Undone in reverse order, so that the signal is still ignored as long as the low limit holds.
	setrlimit( RLIMIT_FSIZE, &old_ );
	std::signal( SIGXFSZ, oldsig_ );
    }
    rlimit old_;
    void (*oldsig_)(int);
};
}

// Stores version 3, lets a write of version 5 fail, and expects file and object to be still
// version 3.
TEST_P( FailedWriteTest, OldObjectStaysIntact )
{
    const Kind kind = kinds()[ GetParam() ];
    PtrMan<IOObj> ioobj = IOM().createEntry( kind.ctxt(),
					     BufferString("W ",kind.name) );
    ASSERT_TRUE( ioobj );
    BufferString err;
    ASSERT_TRUE( kind.write(ioobj->key(),3,err) ) << err;
    BufferString before;
    ASSERT_TRUE( File::getContent(ioobj->mainFileName().buf(),before) );
    {
	// Every kind must need more than 32 bytes for its write to fail. The limit holds for the whole
	// process, so the inner scope keeps it to this one write.
	FileSizeLimit lim( 32 );
	err.setEmpty();
	EXPECT_FALSE( kind.write(ioobj->key(),5,err) );
	EXPECT_TRUE( err.contains(ioobj->name().buf()) ) << err;
    }
    BufferString after;
    ASSERT_TRUE( File::getContent(ioobj->mainFileName().buf(),after) );
    // Compares the whole content, so even a partly overwritten file shows up.
    EXPECT_EQ( after, before );
    int v = 0;
    ASSERT_TRUE( kind.read(ioobj->key(),v,err) ) << err;
    EXPECT_EQ( v, 3 );
    // No temp file left behind.
    BufferStringSet files;
    File::listDir( ioobj->dirName().buf(), files );
    for ( const auto& f : files )
	EXPECT_FALSE( f.endsWith(".tmp") ) << f;
}

INSTANTIATE_TEST_SUITE_P( Kinds, FailedWriteTest, testing::Range(0,7),
    []( const testing::TestParamInfo<int>& i )
    { return std::string( kinds()[i.param].name ); } );
