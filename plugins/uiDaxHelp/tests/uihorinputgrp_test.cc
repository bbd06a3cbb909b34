// The horizon input group over 2D-only, 3D-only and mixed demo surveys:
// which horizons count, the lines kept when the 2D horizon changes, the area
// taken from the 3D horizon, its parameter list and the input range.
#include "orvlibtesthelp.h"
#include "uihorinputgrp.h"
#include "uiseis2dlineselgrp.h"
#include "uibutton.h"
#include "uigeninput.h"
#include "uiioobjsel.h"
#include "uipossubsel.h"
#include "emhorizon2d.h"
#include "emhorizon3d.h"
#include "emmanager.h"
#include "survgeom2d.h"

using OrvLib::uiHorInputGrp;
using OrvLib::uiSeis2DLineSelGrp;

namespace
{
const IOObjContext& ctxt2D() { return EMHorizon2DTranslatorGroup::ioContext(); }
const IOObjContext& ctxt3D() { return EMHorizon3DTranslatorGroup::ioContext(); }

// Looks the line up in the current survey, so a demo survey has to be made first.
Pos::GeomID lineID( const char* nm )
{ return Survey::GM().getGeomID( nm ); }

using OrvTest::store2DHorizon;

// Stores a flat horizon at Z 0.8 that covers exactly tks, the sampling the group is later expected
// to take over.
MultiID store3DHorizon( const char* nm, const TrcKeySampling& tks )
{
    // storeEMObject holds the new object in a RefMan for the length of the call, so there is
    // nothing to release here.
    return OrvTest::storeEMObject( EM::Horizon3D::createWithConstZ(0.8f,tks),
				   ctxt3D(), nm );
}

// Keeps the order given. Sets are compared element by element, so expected lists must follow the
// chooser's order, Line A first.
TypeSet<Pos::GeomID> lineIDs( std::initializer_list<const char*> l )
{
    TypeSet<Pos::GeomID> res;
    for ( const char* nm : l ) res.add( lineID(nm) );
    return res;
}

// Finds the bin at a trace by transforming the trace's coordinate with the current survey. The
// line must exist and have that trace.
BinID binOf( const char* lnm, int trcnr )
{
    const auto* geom = Survey::GM().getGeometry( lineID(lnm) )->as2D();
    return SI().transform( geom->getPosByTrcNr(trcnr) );
}
}


namespace
{
enum Kind { Only2D, Only3D, Mixed };
// One row: the data in the survey, the parts the group is made with, the user's choices, and which
// horizons must count. The survey kind and the with flags are separate, since a mixed survey can
// be used with one part only.
struct IdsCase
{
    const char*	what;
    Kind	survey;
    bool	with2d, with3d;
    int		box;		// -1: there is none
    // How many of the chooser's first lines get chosen; at most the 4 lines of the demo survey.
    int		nrlines;
    bool	exp2d, exp3d;
};
std::ostream& operator<<( std::ostream& os, const IdsCase& c )
{ return os << c.what; }
}

// Every row builds its own demo survey, so the rows do not depend on each other.
class HorInputIds : public ::testing::TestWithParam<IdsCase>
{
protected:
    TestDriver drv_;
};

TEST_P( HorInputIds, WhichHorizonsCount )
{
    const IdsCase& c = GetParam();
    BufferString err;
    // Each flag excludes only the opposite kind, so Mixed gets both parts.
    ASSERT_TRUE( OrvTest::makeDemoSurvey(c.survey!=Only3D,c.survey!=Only2D,err) )
	<< err.buf();
    uiGroup top( nullptr, "top" );
    auto* grp = new uiHorInputGrp( &top, c.with2d, c.with3d, false );
    grp->finalise();
    // The include box exists only in a group with both parts; with a single part there is nothing
    // to switch off.
    ASSERT_EQ( grp->inc3dhorfld_ != nullptr, c.box >= 0 );
    if ( grp->inc3dhorfld_ )
    {
	EXPECT_TRUE( grp->inc3dhorfld_->isChecked() );	// checked at start
	grp->inc3dhorfld_->setChecked( c.box == 1 );
    }
    if ( grp->lineSel() )
    {
	EXPECT_EQ( grp->lineSel()->geomIDs().size(), 4 );
	TypeSet<Pos::GeomID> ids;
	// With nrlines 0 the set stays empty, and setChosen then has to leave no line chosen.
	for ( int idx=0; idx<c.nrlines; idx++ )
	    ids.add( grp->lineSel()->geomIDs()[idx] );
	grp->lineSel()->setChosen( ids );
    }
    EXPECT_EQ( grp->num2DLinesChosen(), c.with2d ? c.nrlines : 0 );

    MultiID hor2d, hor3d;
    // The test picks no horizon, so the ids must be those of the horizons the group selects by
    // itself at the start.
    grp->getHorIds( hor2d, hor3d );
    const MultiID first2d = OrvTest::keyOf( "2D Horizon 1", ctxt2D() );
    const MultiID first3d = OrvTest::keyOf( "Horizon 1", ctxt3D() );
    EXPECT_EQ( hor2d, c.exp2d ? first2d : MultiID::udf() );
    EXPECT_EQ( hor3d, c.exp3d ? first3d : MultiID::udf() );

    IOPar iop;
    // Succeeds even when neither horizon counts; the keys tell the difference, as each part writes
    // its keys only if it counts.
    EXPECT_TRUE( grp->fillPar(iop) );
    EXPECT_EQ( iop.find("2DHorizonID") != nullptr, c.exp2d );
    EXPECT_EQ( iop.find("2DLineIDNr") != nullptr, c.exp2d );
    EXPECT_EQ( iop.find("2DLineID.0") != nullptr, c.exp2d );
    EXPECT_EQ( iop.find("3DHorizonID") != nullptr, c.exp3d );
    EXPECT_EQ( iop.find("InlRange") != nullptr, c.exp3d );

    // The 3D part is editable exactly when it counts.
    if ( grp->hor3DFld() )
    {
	// A group without a 2D part has no box, and its 3D part is always on. Otherwise the box
	// decides.
	const bool sens = !c.with2d || c.box == 1;
	EXPECT_EQ( grp->hor3DFld()->sensitive(), sens );
	EXPECT_EQ( grp->subSel()->sensitive(), sens );
	EXPECT_EQ( grp->subSel()->inlFld()->sensitive(), sens );
    }
    EXPECT_TRUE( drv_.allMet() );
}

// The 2D horizon counts only with at least one line chosen, the 3D horizon unless the box is off.
// So "mixed, box on, no lines" drops the 2D horizon and keeps the 3D one, and with the box off as
// well neither is left.
INSTANTIATE_TEST_SUITE_P( Table, HorInputIds, ::testing::Values(
    IdsCase{ "2D survey, lines chosen", Only2D, true, false, -1, 2, true, false },
    IdsCase{ "2D survey, no line chosen", Only2D, true, false, -1, 0, false, false },
    IdsCase{ "3D survey", Only3D, false, true, -1, 0, false, true },
    IdsCase{ "mixed, box on, lines", Mixed, true, true, 1, 2, true, true },
    IdsCase{ "mixed, box off, lines", Mixed, true, true, 0, 3, true, false },
    IdsCase{ "mixed, box on, no lines", Mixed, true, true, 1, 0, false, true },
    IdsCase{ "mixed, box off, no lines", Mixed, true, true, 0, 0, false, false },
    IdsCase{ "mixed survey, 3D part only", Mixed, false, true, -1, 0, false, true },
    IdsCase{ "mixed survey, 2D part only", Mixed, true, false, -1, 1, true, false }
    ) );


// The tests share one mixed survey and three stored horizons, made once for the suite, so a test
// that stores more has to remove it again.
class HorInput : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
	BufferString err;
	ASSERT_TRUE( OrvTest::makeDemoSurvey(true,true,err) ) << err.buf();
	// Line D is stored before Line B, while the chooser is expected to list B first.
	partial_ = store2DHorizon( "Partial", BufferStringSet({"Line D","Line B"}) );
	ASSERT_FALSE( partial_.isUdf() );
	// The horizon's trace ranges run 10 traces past the lines' geometries, and those extra traces
	// have no Z.
	beyond_ = store2DHorizon( "Beyond", BufferStringSet({"Line A","Line C"}), 10 );
	ASSERT_FALSE( beyond_.isUdf() );
	// Lies within the demo survey's inlines 100-124 and crosslines 300-330, with steps other than
	// the survey's 1, so it cannot be mistaken for the full survey.
	area_.start_ = BinID( 104, 306 ); area_.stop_ = BinID( 118, 324 );
	area_.step_ = BinID( 2, 3 );
	small_ = store3DHorizon( "Small", area_ );
	ASSERT_FALSE( small_.isUdf() );
    }

    static MultiID partial_, beyond_, small_;
    static TrcKeySampling area_;
    TestDriver drv_;
};
MultiID HorInput::partial_, HorInput::beyond_, HorInput::small_;
TrcKeySampling HorInput::area_;


TEST_F( HorInput, NewHorizonKeepsTheLinesItAlsoHolds )
{
    uiGroup top( nullptr, "top" );
    auto* grp = new uiHorInputGrp( &top, true, true, true );
    grp->finalise();
    uiSeis2DLineSelGrp* ls = grp->lineSel();
    EXPECT_EQ( ls->lineNames(),
	       BufferStringSet({"Line A","Line B","Line C","Line D"}) );
    ls->setChosen( lineIDs({"Line A","Line B","Line C"}) );
    // The horizon holds B and D while A, B and C are chosen. The chooser then offers B and D, and
    // only B, being in both, stays chosen. D is offered but not chosen.
    ASSERT_TRUE( grp->hor2DFld()->setInput(partial_) );
    EXPECT_EQ( ls->lineNames(), BufferStringSet({"Line B","Line D"}) );
    EXPECT_EQ( ls->geomIDs(), lineIDs({"Line B","Line D"}) );
    TypeSet<Pos::GeomID> ids;
    // Returns the chosen lines, whereas geomIDs() of the chooser returns all lines on offer.
    grp->getGeoMids( ids );
    EXPECT_EQ( ids, lineIDs({"Line B"}) );
}


TEST_F( HorInput, UnreadableHorizonIsLoggedAndChangesNothing )
{
    // Must exist before the horizon is selected to catch the error logged then.
    OD::LogRecorder log;
    const MultiID broken = store2DHorizon( "Broken", BufferStringSet({"Line A"}) );
    PtrMan<IOObj> ioobj = IOM().get( broken );
    ASSERT_TRUE( ioobj );
    // Only the file goes; the entry stays, so the horizon can still be selected but not read.
    ASSERT_TRUE( File::remove(ioobj->mainFileName()) );

    uiGroup top( nullptr, "top" );
    auto* grp = new uiHorInputGrp( &top, true, false, false );
    grp->finalise();
    grp->lineSel()->setChosen( lineIDs({"Line C"}) );
    ASSERT_TRUE( grp->hor2DFld()->setInput(broken) );
    EXPECT_TRUE( log.hasError("uiHorInputGrp::hor2DselCB - cannot read Broken") );
    // The broken horizon held Line A alone. Four lines on offer and Line C still chosen show that
    // the old state was kept.
    EXPECT_EQ( grp->lineSel()->lineNames().size(), 4 );
    EXPECT_EQ( grp->num2DLinesChosen(), 1 );
    // The survey is shared, so the entry must not stay behind for the other tests.
    IOM().removeEntry( broken );
}


TEST_F( HorInput, AreaFromTheHorizonsStoredSampling )
{
    uiGroup top( nullptr, "top" );
    auto* grp = new uiHorInputGrp( &top, false, true, true );
    grp->finalise();
    EXPECT_TRUE( grp->subSel()->isDisplayed() );
    // Selecting the horizon fills the area fields from its stored sampling; nothing is typed here.
    ASSERT_TRUE( grp->hor3DFld()->setInput(small_) );
    TrcKeyZSampling tkzs;
    grp->get3Dsel( tkzs );
    EXPECT_EQ( tkzs.hsamp_, area_ );

    auto* hidden = new uiHorInputGrp( &top, false, true, false );
    EXPECT_FALSE( hidden->subSel()->isDisplayed() );
    auto* only2d = new uiHorInputGrp( &top, true, false, false );
    // tkzs still holds the area read above, so it is empty only if the call resets it when there
    // is no 3D part.
    only2d->get3Dsel( tkzs );
    EXPECT_TRUE( tkzs.isEmpty() );
}


TEST_F( HorInput, ParameterListRoundTrip )
{
    uiGroup top( nullptr, "top" );
    auto* grp = new uiHorInputGrp( &top, true, true, true );
    grp->finalise();
    ASSERT_TRUE( grp->hor2DFld()->setInput(partial_) );
    grp->lineSel()->setChosen( lineIDs({"Line D","Line B"}) );
    ASSERT_TRUE( grp->hor3DFld()->setInput(small_) );
    IOPar iop;
    ASSERT_TRUE( grp->fillPar(iop) );
    MultiID k;
    EXPECT_TRUE( iop.get("2DHorizonID",k) && k == partial_ );
    int nr = 0, id = 0;
    EXPECT_TRUE( iop.get("2DLineIDNr",nr) );
    EXPECT_EQ( nr, 2 );
    // The chooser's order: Line B, then Line D.
    EXPECT_TRUE( iop.get("2DLineID.0",id) );
    EXPECT_EQ( id, lineID("Line B").asInt() );
    EXPECT_TRUE( iop.get("2DLineID.1",id) );
    EXPECT_EQ( id, lineID("Line D").asInt() );
    EXPECT_TRUE( iop.get("3DHorizonID",k) && k == small_ );
    // TrcKeySampling reads the area back itself, so the group must write the keys that usePar of
    // that class expects.
    TrcKeySampling tks;
    EXPECT_TRUE( tks.usePar(iop) );
    EXPECT_EQ( tks, area_ );

    // Another group, on other horizons, takes it all back.
    auto* other = new uiHorInputGrp( &top, true, true, true );
    other->finalise();
    // The box starts checked, so it is cleared first; otherwise the check below would pass without
    // usePar doing anything.
    other->inc3dhorfld_->setChecked( false );
    ASSERT_TRUE( other->usePar(iop) );
    EXPECT_TRUE( other->inc3dhorfld_->isChecked() );
    MultiID hor2d, hor3d;
    other->getHorIds( hor2d, hor3d );
    EXPECT_EQ( hor2d, partial_ );
    EXPECT_EQ( hor3d, small_ );
    TypeSet<Pos::GeomID> ids;
    other->getGeoMids( ids );
    EXPECT_EQ( ids, lineIDs({"Line B","Line D"}) );
    TrcKeyZSampling tkzs;
    other->get3Dsel( tkzs );
    EXPECT_EQ( tkzs.hsamp_, area_ );

    // Without 3D keys the include box ends unchecked.
    IOPar no3d( iop );
    // Only the horizon's key goes and the ranges remain, so the absent id alone must be enough to
    // uncheck the box.
    no3d.removeWithKey( "3DHorizonID" );
    ASSERT_TRUE( other->usePar(no3d) );
    EXPECT_FALSE( other->inc3dhorfld_->isChecked() );
}


TEST_F( HorInput, AbsentLineEntriesAreSkipped )
{
    uiGroup top( nullptr, "top" );
    auto* grp = new uiHorInputGrp( &top, true, false, false );
    grp->finalise();
    IOPar iop;
    iop.set( "2DHorizonID", OrvTest::keyOf("2D Horizon 1",ctxt2D()) );
    // The count covers entry 1, which is absent. Reading has to go on past the gap: stopping there
    // would give Line C alone. The result is in the chooser's order, not in that of the list.
    iop.set( "2DLineIDNr", 3 );
    iop.set( "2DLineID.0", lineID("Line C").asInt() );
    iop.set( "2DLineID.2", lineID("Line A").asInt() );
    ASSERT_TRUE( grp->usePar(iop) );
    TypeSet<Pos::GeomID> ids;
    grp->getGeoMids( ids );
    EXPECT_EQ( ids, lineIDs({"Line A","Line C"}) );
}


TEST_F( HorInput, InputRangeSkipsTracesTheLineLacks )
{
    OD::LogRecorder log;
    uiGroup top( nullptr, "top" );
    auto* grp = new uiHorInputGrp( &top, true, false, false );
    grp->finalise();
    ASSERT_TRUE( grp->hor2DFld()->setInput(beyond_) );
    grp->lineSel()->setChosen( lineIDs({"Line A","Line C"}) );
    Interval<int> inl, crl;
    ASSERT_TRUE( grp->getInputRange(inl,crl) );
    // Line A's and Line C's last horizon traces are past their geometry:
    // only their first traces count.
    const BinID a = binOf( "Line A", 1 ), c = binOf( "Line C", 1 );
    // One bin per line is left, so the range spans just the first traces of A and C. A trace
    // number outside the geometry must not add a bin, nor log an error.
    EXPECT_EQ( inl, Interval<int>(std::min(a.inl(),c.inl()),
				  std::max(a.inl(),c.inl())) );
    EXPECT_EQ( crl, Interval<int>(std::min(a.crl(),c.crl()),
				  std::max(a.crl(),c.crl())) );
    EXPECT_TRUE( log.errors().empty() );

    // With a 3D horizon too the range takes in its rows and columns.
    auto* both = new uiHorInputGrp( &top, true, true, false );
    both->finalise();
    ASSERT_TRUE( both->hor2DFld()->setInput(partial_) );
    both->lineSel()->setChosen( lineIDs({"Line B"}) );
    ASSERT_TRUE( both->hor3DFld()->setInput(small_) );
    // The 2D and 3D parts are merged into one range; inl and crl still hold the earlier result and
    // must be replaced.
    ASSERT_TRUE( both->getInputRange(inl,crl) );
    const auto* geomb = Survey::GM().getGeometry( lineID("Line B") )->as2D();
    const BinID b0 = binOf( "Line B", geomb->trcNrRange().start );
    const BinID b1 = binOf( "Line B", geomb->trcNrRange().stop );
    // Line B's horizon ends where the line does, so both end traces count. 104-118 and 306-324 are
    // the rows and columns of "Small".
    EXPECT_EQ( inl, Interval<int>(std::min({b0.inl(),b1.inl(),104}),
				  std::max({b0.inl(),b1.inl(),118})) );
    EXPECT_EQ( crl, Interval<int>(std::min({b0.crl(),b1.crl(),306}),
				  std::max({b0.crl(),b1.crl(),324})) );

    // Nothing chosen: undefined.
    auto* none = new uiHorInputGrp( &top, true, false, false );
    // Returns true even with no line chosen, so a caller has to test the ranges for undefined
    // values as well as the result.
    ASSERT_TRUE( none->getInputRange(inl,crl) );
    EXPECT_TRUE( mIsUdf(inl.start) && mIsUdf(crl.stop) );
}
