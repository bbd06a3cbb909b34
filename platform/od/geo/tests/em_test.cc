/*
 * Checks that horizons, faults and stick sets survive a trip to disk, and how the object manager
 * counts references and reports failures. The fixture gives every test its own temporary survey.
 * The usual path is to create an entry, fill an object, give it the entry's key and save it, then
 * let it go, reopen the survey and load it by key. The load returns an unreferenced pointer, so
 * the tests put it in a RefMan before using it further.
 */
#include "emfault3d.h"
#include "emhorizon2d.h"
#include "emhorizon3d.h"
#include "emioobjinfo.h"
#include "emmanager.h"
#include "errmsg.h"
#include "file.h"
#include "filepath.h"
#include "ioman.h"
#include "ptrman.h"
#include "surveyfixture.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#if __has_include("survgeom2d.h")
# include "survgeom2d.h"
// Lets the test that needs 2D line geometry drop out where that header is not available.
# define mHaveGeom2D 1
#endif

namespace
{
const char* sSurvDir = "EM_Survey";

// 51 inlines by 51 crosslines with 501 Z samples. Ranges in the tests keep to its steps of 2 and 4
// unless they probe positions off the grid.
SurveyInfo emSurvey()
{
    SurveyInfo si;
    si.setName( "EM test" );
    si.setRanges( StepInterval<int>(100,200,2), StepInterval<int>(300,500,4),
		  StepInterval<float>(0.f,2.f,0.004f) );
    si.setTransform( Survey::makeTransform(Coord(500000.,6000000.),
			BinID(100,300), 20., 25., 12.5) );
    si.setSurvDataType( SurveyInfo::Both2DAnd3D );
    return si;
}

class EMTest : public testing::Test
{
protected:
    void SetUp() override
    {
	root_ = File::makeTempDir( "emtest" );
	BufferString err;
	ASSERT_TRUE( Survey::createAndSetSurvey(root_.buf(),sSurvDir,
						emSurvey(),err) ) << err;
    }
    void TearDown() override	{ File::removeDir( root_.buf() ); }

    // Reads the survey and its entry indexes again from disk.
    void reopen()
    {
	BufferString err;
	ASSERT_TRUE( IOM().setSurvey(root_.buf(),sSurvDir,err) ) << err;
    }
    // Makes the entry but no object file, and hands back just the key. A failure gives the
    // undefined key, which callers can assert on.
    MultiID newEntry( const IOObjContext& ctxt, const char* nm )
    {
	PtrMan<IOObj> ioobj = IOM().createEntry( ctxt, nm );
	return ioobj ? ioobj->key() : MultiID::udf();
    }
    // The object needs its key set beforehand. lastmsg_ changes only when the executor ran and
    // failed; without a saver it keeps the previous text.
    bool save( EM::EMObject& obj )
    {
	PtrMan<Executor> exec = obj.saver();
	if ( !exec ) return false;
	const bool ok = exec->execute();
	if ( !ok ) lastmsg_ = exec->uiMessage().getFullString();
	return ok;
    }

    BufferString root_;
    BufferString lastmsg_;
};

// Z with holes: a closed form so the stored values can be checked exactly.
float zAt( int i, int j )
{
    // Two undefined nodes, one inside the grid and one on its first row. The last node of the 6 by
    // 9 grid, (5,8), gets 1.009.
    if ( (i == 3 && j == 2) || (i == 0 && j == 5) ) return mUdf(float);
    return 1.0f + 0.001f*float(i) + 0.0005f*float(j);
}
}


TEST_F( EMTest, Horizon3DRoundTripsWithAuxData )
{
    const MultiID key = newEntry( EMHorizon3DTranslatorGroup::ioContext(),
				  "Top Reservoir" );
    ASSERT_FALSE( key.isUdf() );
    // Six rows from 110 by 2 end at inline 120, nine columns from 320 by 4 at crossline 352; the
    // range checks below rely on this.
    const int n1 = 6, n2 = 9;
    const BinID origin( 110, 320 ), step( 2, 4 );
    {
	RefMan<EM::EMObject> obj =
		EM::EMM().createTempObject( EM::Horizon3D::typeStr() );
	auto* hor = dynamic_cast<EM::Horizon3D*>( obj.ptr() );
	ASSERT_TRUE( hor );
	auto* arr = new Array2DImpl<float>( n1, n2 );
	for ( int i=0; i<n1; i++ )
	    for ( int j=0; j<n2; j++ )
		arr->set( i, j, zAt(i,j) );
	ASSERT_TRUE( hor->setArray2D(arr,origin,step,true) );
	// The order counts: Dip is added last, so its values close the file, which the byte check
	// relies on.
	const int amp = hor->auxdata.addAuxData( "Amplitude" );
	const int dip = hor->auxdata.addAuxData( "Dip" );
	for ( int i=0; i<n1; i++ )
	    for ( int j=0; j<n2; j++ )
	    {
		const TrcKey tk( origin + BinID(i*step.inl(),j*step.crl()) );
		// 100*i+j differs for every node because j stays below 9, so swapped rows and columns
		// would be noticed.
		EXPECT_TRUE( hor->auxdata.setAuxDataVal(amp,tk,100.f*i+j) );
		// Odd columns never get a Dip, to see that unset attribute values come back undefined.
		if ( j % 2 == 0 )
		    hor->auxdata.setAuxDataVal( dip, tk, -0.5f*j );
	    }
	hor->setPreferredColor( OD::Color(10,20,30) );
	hor->setMultiID( key );
	ASSERT_TRUE( save(*hor) ) << lastmsg_;
    }
    reopen();

    // The payload is little-endian: the last value is Dip at the last node.
    {
	PtrMan<IOObj> ioobj = IOM().get( key );
	ASSERT_TRUE( ioobj );
	BufferString content;
	ASSERT_TRUE( File::getContent(ioobj->mainFileName().buf(),content) );
	// Column 8 is even, so the last node does have a Dip: -0.5 * 8 = -4.
	const float last = -0.5f * 8;
	unsigned int bits; std::memcpy( &bits, &last, 4 );
	// Shifting yields the low byte first on any host. For -4 the bits are C0800000, so the file
	// must end in 00 00 80 C0.
	const unsigned char le[4] = { (unsigned char)(bits), (unsigned char)(bits>>8),
			(unsigned char)(bits>>16), (unsigned char)(bits>>24) };
	// Keeps the pointer arithmetic below from starting before the buffer.
	ASSERT_GE( content.size(), 4 );
	EXPECT_EQ( std::memcmp(content.buf()+content.size()-4,le,4), 0 );
    }

    EM::EMObject* obj = EM::EMM().loadIfNotFullyLoaded( key );
    ASSERT_TRUE( obj );
    // Takes the first reference; the manager's load did not.
    RefMan<EM::EMObject> holder( obj );
    auto* hor = dynamic_cast<EM::Horizon3D*>( obj );
    ASSERT_TRUE( hor );
    EXPECT_EQ( hor->name(), "Top Reservoir" );
    EXPECT_TRUE( hor->preferredColor() == OD::Color(10,20,30) );
    EXPECT_EQ( hor->geometry().rowRange(), StepInterval<int>(110,120,2) );
    EXPECT_EQ( hor->geometry().colRange(), StepInterval<int>(320,352,4) );
    EXPECT_EQ( hor->range(), TrcKeySampling(BinID(110,320),BinID(120,352),
					    BinID(2,4)) );
    for ( int i=0; i<n1; i++ )
	for ( int j=0; j<n2; j++ )
	{
	    const BinID b = origin + BinID( i*2, j*4 );
	    // Z values are compared without tolerance: storage must return the very same floats.
	    const float z = hor->getZ( b );
	    if ( mIsUdf(zAt(i,j)) )
		EXPECT_TRUE( mIsUdf(z) );
	    else
		EXPECT_EQ( z, zAt(i,j) );
	    EXPECT_EQ( hor->auxdata.getAuxDataVal(
			hor->auxdata.auxDataIndex("Amplitude"),TrcKey(b)),
		       100.f*i+j );
	    const float d = hor->auxdata.getAuxDataVal(
			hor->auxdata.auxDataIndex("Dip"), b );
	    if ( j % 2 == 0 ) EXPECT_EQ( d, -0.5f*j );
	    else EXPECT_TRUE( mIsUdf(d) );
	}
    EXPECT_TRUE( mIsUdf(hor->getZ(BinID(108,320))) );	// outside
    EXPECT_TRUE( mIsUdf(hor->getZ(BinID(111,320))) );	// off the lattice

    EM::SurfaceIOData sd;
    uiString err;
    ASSERT_TRUE( EM::EMM().getSurfaceData(key,sd,err) ) << err.getFullString();
    EXPECT_EQ( sd.rg, hor->range() );
    // The names must come back in the order in which the attributes were added.
    EXPECT_EQ( sd.valnames, BufferStringSet({"Amplitude","Dip"}) );
    EM::IOObjInfo info( key );
    EXPECT_TRUE( info.isOK() );
    EXPECT_EQ( info.getInlRange(), StepInterval<int>(110,120,2) );
    EXPECT_EQ( info.getCrlRange(), StepInterval<int>(320,352,4) );
}

TEST_F( EMTest, Horizon3DPartialLoadAndAuxLoader )
{
    const MultiID key = newEntry( EMHorizon3DTranslatorGroup::ioContext(),
				  "Partial" );
    // 21 lines by 11 traces. The attribute value i*1000+j therefore identifies its node.
    TrcKeySampling tks( BinID(100,300), BinID(140,340), BinID(2,4) );
    {
	RefMan<EM::Horizon3D> hor = EM::Horizon3D::createWithConstZ( 1.5f, tks );
	ASSERT_TRUE( hor );
	const int idx = hor->auxdata.addAuxData( "Coherence" );
	for ( int i=0; i<tks.nrLines(); i++ )
	    for ( int j=0; j<tks.nrTrcs(); j++ )
		hor->auxdata.setAuxDataVal( idx, tks.trcKeyAt(i,j),
					    float(i*1000+j) );
	hor->setMultiID( key );
	ASSERT_TRUE( save(*hor) ) << lastmsg_;
    }
    reopen();

    // As a raster export reads it: geometry without attributes, then one
    // attribute by name.
    EM::SurfaceIOData sd;
    uiString err;
    ASSERT_TRUE( EM::EMM().getSurfaceData(key,sd,err) );
    EM::SurfaceIODataSelection sel( sd );
    // The selection starts with what the file offers, so the attribute has to be removed to load Z
    // alone.
    sel.selvalues.erase();
    // Six by four nodes out of the stored 21 by 11, on the same steps.
    sel.rg = TrcKeySampling( BinID(110,320), BinID(120,332), BinID(2,4) );
    RefMan<EM::EMObject> obj = EM::EMM().createTempObject( "Horizon" );
    auto* hor = dynamic_cast<EM::Horizon3D*>( obj.ptr() );
    ASSERT_TRUE( hor );
    // Needed before asking for a loader: the key tells which stored object to read.
    hor->setMultiID( key );
    PtrMan<Executor> ldr = hor->geometry().loader( &sel );
    ASSERT_TRUE( ldr );
    ASSERT_TRUE( TaskRunner::execute(nullptr,*ldr) );
    EXPECT_EQ( hor->range(), sel.rg );
    EXPECT_EQ( hor->getZ(BinID(116,328)), 1.5f );
    // Present in the file but outside the selection, so it must stay undefined.
    EXPECT_TRUE( mIsUdf(hor->getZ(BinID(100,300))) );
    EXPECT_FALSE( hor->auxdata.hasAuxDataName("Coherence") );

    PtrMan<Executor> aux = hor->auxdata.auxDataLoader( "Coherence" );
    ASSERT_TRUE( aux );
    ASSERT_TRUE( TaskRunner::execute(nullptr,*aux) );
    ASSERT_TRUE( hor->auxdata.hasAuxDataName("Coherence") );
    const int idx = hor->auxdata.auxDataIndex( "Coherence" );
    EXPECT_EQ( hor->auxdata.getAuxDataVal(idx,TrcKey(BinID(104,308))),
	       float(2*1000+2) );
    hor->auxdata.removeAll();
    EXPECT_FALSE( hor->auxdata.hasAuxDataName("Coherence") );

    // An unknown name still yields an executor; the failure and its message come from running it.
    PtrMan<Executor> bad = hor->auxdata.auxDataLoader( "No such" );
    ASSERT_TRUE( bad );
    EXPECT_FALSE( TaskRunner::execute(nullptr,*bad) );
    EXPECT_TRUE( BufferString(bad->uiMessage().getFullString())
		 .contains("No such") );
}

TEST_F( EMTest, GridSurfaceKnotsWithReversedSteps )
{
    RefMan<EM::EMObject> obj = EM::EMM().createTempObject( "Horizon" );
    auto* hor = dynamic_cast<EM::Horizon3D*>( obj.ptr() );
    ASSERT_TRUE( hor );
    // A fresh horizon has no surface until Z values are set: the element is null, the range
    // undefined and there is no array to copy.
    EXPECT_FALSE( hor->geometry().geometryElement() );
    EXPECT_TRUE( hor->geometry().rowRange().isUdf() );
    EXPECT_FALSE( hor->createArray2D() );

    // Rows run from inline 200 down by 2.
    auto* arr = new Array2DImpl<float>( 4, 3 );
    for ( int i=0; i<4; i++ )
	for ( int j=0; j<3; j++ )
	    arr->set( i, j, 0.5f + i + 0.1f*j );
    arr->set( 1, 1, mUdf(float) );	// inline 198, crossline 304
    ASSERT_TRUE( hor->setArray2D(arr,BinID(200,300),BinID(-2,4),true) );
    const Geometry::BinIDSurface* surf = hor->geometry().geometryElement();
    ASSERT_TRUE( surf );
    // The surface keeps the direction of its rows, 200, 198, 196, 194, so the step stays -2.
    EXPECT_EQ( surf->rowRange(), StepInterval<int>(200,194,-2) );
    EXPECT_EQ( surf->colRange(), StepInterval<int>(300,308,4) );
    const Coord3 k = surf->getKnot( RowCol(196,304), true );
    const Coord xy = SI().transform( BinID(196,304) );
    EXPECT_DOUBLE_EQ( k.x, xy.x );
    EXPECT_DOUBLE_EQ( k.y, xy.y );
    // Inline 196 is row 2 and crossline 304 is column 1: 0.5 + 2 + 0.1 = 2.6.
    EXPECT_FLOAT_EQ( float(k.z), 0.5f + 2 + 0.1f );
    EXPECT_TRUE( surf->getKnot(RowCol(196,304),false).isDefined() );
    EXPECT_FALSE( surf->getKnot(RowCol(198,304),true).isDefined() );	// hole
    EXPECT_FALSE( surf->getKnot(RowCol(202,300),true).isDefined() );	// outside
    // One step past each end is outside, even though the number fits the lattice.
    EXPECT_FALSE( surf->getKnot(RowCol(192,300),true).isDefined() );
    EXPECT_FALSE( surf->getKnot(RowCol(199,300),true).isDefined() );	// off grid
    EXPECT_FALSE( surf->getKnot(RowCol(200,312),true).isDefined() );

    // The range has positive steps; setZ grows the grid on its lattice.
    EXPECT_EQ( hor->range(), TrcKeySampling(BinID(194,300),BinID(200,308),
					    BinID(2,4)) );
    // Inline 190 is two steps below 194 and crossline 316 two above 308, so the grid grows both
    // ways. Inline 191 fits no step and is refused without changing the range.
    EXPECT_TRUE( hor->setZ(BinID(190,316),2.5f) );
    EXPECT_FALSE( hor->setZ(BinID(191,316),2.5f) );
    EXPECT_EQ( hor->range(), TrcKeySampling(BinID(190,300),BinID(200,316),
					    BinID(2,4)) );
    EXPECT_EQ( hor->getZ(BinID(190,316)), 2.5f );
    EXPECT_EQ( hor->getZ(BinID(200,300)), 0.5f );
    // Nodes that growing adds start undefined, while the existing values keep their positions.
    EXPECT_TRUE( mIsUdf(hor->getZ(BinID(190,300))) );
    PtrMan<Array2D<float>> copy = hor->createArray2D();
    ASSERT_TRUE( copy );
    // Inlines 190 to 200 by 2 make six rows, crosslines 300 to 316 by 4 five columns.
    EXPECT_EQ( copy->info().getSize(0), 6 );
    EXPECT_EQ( copy->info().getSize(1), 5 );
}

TEST_F( EMTest, ConstantZHorizonOverASampling )
{
    const TrcKeySampling tks( BinID(100,300), BinID(150,340), BinID(2,4) );
    RefMan<EM::Horizon3D> hor = EM::Horizon3D::createWithConstZ( 1.2f, tks );
    ASSERT_TRUE( hor );
    // The RefMan must hold the one and only reference, or the horizon would never be deleted.
    EXPECT_EQ( hor->nrRefs(), 1 );
    EXPECT_EQ( hor->range(), tks );
    // 26 lines by 11 traces, so 286 nodes, each checked through the running index.
    for ( od_int64 idx=0; idx<tks.totalNr(); idx++ )
	ASSERT_EQ( hor->getZ(tks.atIndex(idx)), 1.2f );

    TrcKeySampling empty( false );
    EXPECT_FALSE( EM::Horizon3D::createWithConstZ(1.f,empty) );
    // 100001 squared is about 1e10 nodes, more than a 32-bit int can count and some 40 GB of
    // floats. Creation must give null here, as it does for the empty sampling.
    TrcKeySampling huge( BinID(0,0), BinID(100000,100000), BinID(1,1) );
    EXPECT_FALSE( EM::Horizon3D::createWithConstZ(1.f,huge) );

    const MultiID key = newEntry( EMHorizon3DTranslatorGroup::ioContext(),
				  "Flat" );
    EXPECT_FALSE( EM::IOObjInfo(key).isOK() );	// entry without object
    hor->setMultiID( key );
    ASSERT_TRUE( save(*hor) ) << lastmsg_;
    EXPECT_TRUE( EM::IOObjInfo(key).isOK() );
}

TEST_F( EMTest, Horizon2DRoundTrips )
{
    const Pos::GeomID l1( 5 ), l2( 7 ), absent( 9 );
    const MultiID key = newEntry( EMHorizon2DTranslatorGroup::ioContext(),
				  "Top 2D" );
    {
	RefMan<EM::EMObject> obj = EM::EMM().createTempObject( "2D Horizon" );
	auto* hor = dynamic_cast<EM::Horizon2D*>( obj.ptr() );
	ASSERT_TRUE( hor );
	// Given a range, the line starts with its trace numbers and step fixed: 21 traces, of which
	// number 20 stays without a Z.
	ASSERT_TRUE( hor->geometry().addLine(l1,StepInterval<int>(10,50,2),
					     "Line A") );
	// Adding a known line succeeds but changes nothing: the reload finds two lines and the name is
	// still Line A.
	EXPECT_TRUE( hor->geometry().addLine(l1,"again") );	// kept once
	ASSERT_TRUE( hor->geometry().addLine(l2,"Line B") );
	EXPECT_FALSE( hor->geometry().addLine(Pos::GeomID::udf()) );
	for ( int trc=10; trc<=50; trc+=2 )
	{
	    if ( trc != 20 )
		ASSERT_TRUE( hor->setZ(l1,trc,0.8f+0.001f*trc) );
	}
	EXPECT_FALSE( hor->setZ(l1,21,1.f) );	// off the trace step
	// A line added without a range has none until its first Z arrives.
	EXPECT_TRUE( hor->geometry().colRange(l2).isUdf() );
	// Filled from high to low to see the range grow at its front; it must end up as 90 to 100 by
	// 1.
	for ( int trc=100; trc>=90; trc-- )
	    ASSERT_TRUE( hor->setZ(TrcKey(l2,trc),1.1f) );
	EXPECT_FALSE( hor->setZ(absent,1,1.f) );
	hor->setMultiID( key );
	ASSERT_TRUE( save(*hor) ) << lastmsg_;
    }
    reopen();

    EM::EMObject* obj = EM::EMM().loadIfNotFullyLoaded( key );
    ASSERT_TRUE( obj );
    RefMan<EM::EMObject> holder( obj );
    auto* hor = dynamic_cast<EM::Horizon2D*>( obj );
    ASSERT_TRUE( hor );
    EXPECT_EQ( hor->geometry().nrLines(), 2 );
    EXPECT_EQ( hor->geometry().colRange(l1), StepInterval<int>(10,50,2) );
    EXPECT_EQ( hor->geometry().colRange(l2), StepInterval<int>(90,100,1) );
    const StepInterval<int> none = hor->geometry().colRange( absent );
    // An unknown line gives a range with all three members undefined, rather than an empty or zero
    // one.
    EXPECT_TRUE( mIsUdf(none.start) && mIsUdf(none.stop) && mIsUdf(none.step) );
    EXPECT_EQ( hor->getZ(l1,48), 0.8f+0.001f*48 );
    EXPECT_TRUE( mIsUdf(hor->getZ(l1,20)) );
    // One step beyond the last trace, to be reported as undefined instead of read past the end.
    EXPECT_TRUE( mIsUdf(hor->getZ(l1,52)) );
    EXPECT_EQ( hor->getZ(TrcKey(l2,95)), 1.1f );
    EXPECT_TRUE( mIsUdf(hor->getZ(absent,95)) );

    EM::IOObjInfo info( key );
    ASSERT_TRUE( info.isOK() );
    BufferStringSet nms; TypeSet<Pos::GeomID> ids;
    TypeSet<StepInterval<int>> rgs;
    EXPECT_TRUE( info.getLineNames(nms) );
    EXPECT_TRUE( info.getGeomIDs(ids) );
    EXPECT_TRUE( info.getTrcRanges(rgs) );
    EXPECT_EQ( nms, BufferStringSet({"Line A","Line B"}) );
    EXPECT_EQ( ids, TypeSet<Pos::GeomID>({l1,l2}) );
    ASSERT_EQ( rgs.size(), 2 );
    EXPECT_EQ( rgs[0], StepInterval<int>(10,50,2) );
    // Inlines mean nothing for a 2D horizon, so this range has to be undefined.
    EXPECT_TRUE( info.getInlRange().isUdf() );
}

#ifdef mHaveGeom2D
TEST_F( EMTest, Horizon2DPositionsComeFromTheLineGeometry )
{
    auto* geom = new Survey::Geometry2D( "EM line" );
    for ( int trc=1; trc<=20; trc++ )
	geom->add( trc, Coord(500000.+10*trc,6000000.+5*trc) );
    uiString err;
    const Pos::GeomID gid = Survey::GM().addNewEntry( geom, err );
    ASSERT_TRUE( gid.is2D() ) << err.getFullString();
    RefMan<EM::EMObject> obj = EM::EMM().createTempObject( "2D Horizon" );
    auto* hor = dynamic_cast<EM::Horizon2D*>( obj.ptr() );
    // Without a name argument the line takes its name from the registered geometry.
    ASSERT_TRUE( hor->geometry().addLine(gid) );
    EXPECT_EQ( BufferString(hor->geometry().lineName(0)), "EM line" );
    ASSERT_TRUE( hor->setZ(gid,7,1.25f) );
    const Coord3 pos = hor->getPos( gid, 7 );
    // Trace 7 lies at 500000 + 70 and 6000000 + 35. The horizon stores just Z and gets XY from the
    // line geometry.
    EXPECT_DOUBLE_EQ( pos.x, 500070. );
    EXPECT_DOUBLE_EQ( pos.y, 6000035. );
    EXPECT_DOUBLE_EQ( pos.z, 1.25 );
    EXPECT_FALSE( hor->getPos(gid,8).isDefined() );	// no Z there
    // The geometry ends at trace 20. A Z at 25 is accepted all the same, but it has no position.
    ASSERT_TRUE( hor->setZ(gid,25,1.f) );
    EXPECT_FALSE( hor->getPos(gid,25).isDefined() );	// no such trace
}
#endif

TEST_F( EMTest, FaultsAndStickSetsRoundTrip )
{
    const MultiID fkey = newEntry( EMFault3DTranslatorGroup::ioContext(),
				   "F1" );
    const MultiID skey = newEntry(
		EMFaultStickSetTranslatorGroup::ioContext(), "Sticks" );
    const TypeSet<Coord3> st0 = { Coord3(500100.25,6000200.5,0.5),
				  Coord3(500110.,6000210.,1.0),
				  Coord3(500120.,6000215.,1.5) };
    const TypeSet<Coord3> st1 = { Coord3(500300.,6000400.,0.25),
				  Coord3(500301.,6000401.,1.75) };
    // Both kinds get identical sticks, so a difference after loading can come only from the type.
    for ( const MultiID& key : { fkey, skey } )
    {
	RefMan<EM::EMObject> obj = EM::EMM().createTempObject(
		key == fkey ? EM::Fault3D::typeStr()
			    : EM::FaultStickSet::typeStr() );
	auto* flt = dynamic_cast<EM::FaultBase*>( obj.ptr() );
	ASSERT_TRUE( flt );
	flt->geometry().addStick( st0 );
	flt->geometry().addStick( st1 );
	// An empty stick must be kept, because dropping it would renumber the sticks behind it.
	flt->geometry().addStick( TypeSet<Coord3>() );
	flt->setMultiID( key );
	ASSERT_TRUE( save(*flt) ) << lastmsg_;
    }
    reopen();

    EM::EMObject* obj = EM::EMM().loadIfNotFullyLoaded( fkey );
    RefMan<EM::EMObject> holder( obj );
    auto* flt = dynamic_cast<EM::Fault3D*>( obj );
    ASSERT_TRUE( flt );
    const Geometry::FaultStickSet& fss = flt->geometry();
    ASSERT_EQ( fss.nrSticks(), 3 );
    ASSERT_TRUE( fss.getStick(0) );
    EXPECT_EQ( *fss.getStick(0), st0 );
    EXPECT_EQ( *fss.getStick(1), st1 );
    EXPECT_EQ( fss.nrKnots(1), 2 );
    EXPECT_EQ( fss.nrKnots(2), 0 );
    // Stick numbers outside 0 to 2 give null, negative ones included.
    EXPECT_FALSE( fss.getStick(3) );
    EXPECT_FALSE( fss.getStick(-1) );

    EM::EMObject* sobj = EM::EMM().loadIfNotFullyLoaded( skey );
    RefMan<EM::EMObject> sholder( sobj );
    // A stick set must not load as a fault, although both share the base class and the geometry.
    EXPECT_FALSE( dynamic_cast<EM::Fault3D*>(sobj) );
    auto* fs = dynamic_cast<EM::FaultStickSet*>( sobj );
    ASSERT_TRUE( fs );
    EXPECT_EQ( *fs->geometry().getStick(1), st1 );
}

TEST_F( EMTest, LoadTakesNoReferenceAndLastReleaseDeletes )
{
    const MultiID key = newEntry( EMHorizon3DTranslatorGroup::ioContext(),
				  "Counted" );
    {
	RefMan<EM::Horizon3D> hor = EM::Horizon3D::createWithConstZ( 1.f,
		TrcKeySampling(BinID(100,300),BinID(110,320),BinID(2,4)) );
	hor->setMultiID( key );
	ASSERT_TRUE( save(*hor) );
    }
    // A count to compare with, so the test does not depend on what else is loaded.
    const int before = EM::EMM().nrLoadedObjects();
    EM::EMObject* obj = EM::EMM().loadIfNotFullyLoaded( key );
    ASSERT_TRUE( obj );
    EXPECT_EQ( obj->nrRefs(), 0 );
    EXPECT_EQ( EM::EMM().nrLoadedObjects(), before+1 );
    // Kept by value: obj dangles once its last reference is gone, and the checks after the block
    // use the ID alone.
    const EM::ObjectID id = obj->id();
    EXPECT_EQ( EM::EMM().getObjectID(key), id );
    EXPECT_EQ( EM::EMM().getMultiID(id), key );
    {
	RefMan<EM::EMObject> a( obj );
	EXPECT_EQ( obj->nrRefs(), 1 );
	// Loaded already: the same object, still no reference taken.
	EXPECT_EQ( EM::EMM().loadIfNotFullyLoaded(key), obj );
	EXPECT_EQ( obj->nrRefs(), 1 );
	// The second holder raises the count to 2. When the block ends b goes first, then a, and the
	// count reaches 0 and deletes the object.
	RefMan<EM::EMObject> b( EM::EMM().loadIfNotFullyLoaded(key) );
	EXPECT_EQ( obj->nrRefs(), 2 );
    }
    // Released on every path: gone from the manager.
    EXPECT_FALSE( EM::EMM().getObject(id) );
    EXPECT_EQ( EM::EMM().nrLoadedObjects(), before );
    EXPECT_TRUE( EM::EMM().getObjectID(key).isUdf() );

    EM::EMObject* tmp = EM::EMM().createTempObject( "Fault" );
    ASSERT_TRUE( tmp );
    EXPECT_EQ( tmp->nrRefs(), 0 );
    // Going from 0 to 1 and back to 0 deletes the object, so tmp may not be used after this.
    tmp->ref(); tmp->unRef();
    EXPECT_FALSE( EM::EMM().createTempObject("No such type") );

    // An object of the previous survey is not handed out again.
    RefMan<EM::EMObject> held( EM::EMM().loadIfNotFullyLoaded(key) );
    // The old object stays referenced across the switch. Its address therefore cannot be reused,
    // and differing pointers prove that a new object was loaded.
    reopen();
    RefMan<EM::EMObject> fresh( EM::EMM().loadIfNotFullyLoaded(key) );
    ASSERT_TRUE( fresh );
    EXPECT_NE( fresh.ptr(), held.ptr() );
}

TEST_F( EMTest, SavingNeedsAMatchingEntry )
{
    RefMan<EM::Horizon3D> hor = EM::Horizon3D::createWithConstZ( 1.f,
		TrcKeySampling(BinID(100,300),BinID(110,320),BinID(2,4)) );
    // Without a key there is no entry to name in the message, so the object's own name has to
    // appear.
    hor->setName( "Orphan" );
    EXPECT_FALSE( save(*hor) );	// no key
    EXPECT_TRUE( lastmsg_.contains("Orphan") ) << lastmsg_;

    const MultiID fkey = newEntry( EMFault3DTranslatorGroup::ioContext(),
				   "A fault" );
    hor->setMultiID( fkey );
    // The entry exists but belongs to another object type. The message must name that entry, which
    // the user has to change.
    EXPECT_FALSE( save(*hor) );	// a fault's entry
    EXPECT_TRUE( lastmsg_.contains("A fault") ) << lastmsg_;
    PtrMan<IOObj> ioobj = IOM().get( fkey );
    // The mismatch has to be detected before writing: no horizon file may appear under the fault's
    // entry.
    EXPECT_FALSE( File::exists(ioobj->mainFileName().buf()) );

    // Created before the load, so that it catches the error logged for this unknown key.
    OD::LogRecorder rec;
    EXPECT_FALSE( EM::EMM().loadIfNotFullyLoaded(MultiID(100020,999)) );
    EXPECT_TRUE( rec.hasError("100020.999") );
}
