// The 2D/3D data selection group over demo surveys of each type and over
// surveys without 2D lines holding data.
#include "orvlibtesthelp.h"
#include "ui2d3ddataselgrp.h"
#include "uiseis2dlineselgrp.h"
#include "uibutton.h"
#include "uigeninput.h"
#include "uipossubsel.h"
#include "survgeom2d.h"

using OrvLib::ui2D3DDataSelGrp;

namespace
{
// One survey and what the group should show for it. Without demo data, with3d alone decides the
// survey type.
struct DataSelCase
{
    const char*	what;
    bool	demo;		// else an empty survey
    bool	with2d, with3d;
    // Kept apart from with2d because a survey may allow 2D and still have no line with data, and
    // then no line chooser is expected.
    bool	explines;
};
// The test framework prints the parameter through this, so a failure names its case.
std::ostream& operator<<( std::ostream& os, const DataSelCase& c )
{ return os << c.what; }
}

class DataSel : public ::testing::TestWithParam<DataSelCase>
{
protected:
    TestDriver drv_;
};

TEST_P( DataSel, PartsFollowTheSurvey )
{
    const DataSelCase& c = GetParam();
    BufferString err;
    if ( c.demo )
	ASSERT_TRUE( OrvTest::makeDemoSurvey(c.with2d,c.with3d,err) ) << err.buf();
    else
	ASSERT_TRUE( OrvTest::makeEmptySurvey( !c.with3d ? SurveyInfo::Only2D
		: SurveyInfo::Both2DAnd3D, err) ) << err.buf();

    uiGroup top( nullptr, "top" );
    auto* grp = new ui2D3DDataSelGrp( &top );
    grp->finalise();
    EXPECT_EQ( grp->getCaption().getFullString(), std::string("Input Data") );
    EXPECT_EQ( grp->lineSel() != nullptr, c.explines );
    EXPECT_EQ( grp->include3DBox() != nullptr, c.with3d );
    EXPECT_EQ( grp->subSel() != nullptr, c.with3d );

    TypeSet<Pos::GeomID> ids;
    if ( grp->lineSel() )
    {
	EXPECT_EQ( grp->lineSel()->name(), BufferString("Linechooser") );
	EXPECT_EQ( grp->lineSel()->lineNames(),
		   BufferStringSet({"Line A","Line B","Line C","Line D"}) );
	const TypeSet<Pos::GeomID> want( 1, Survey::GM().getGeomID("Line C") );
	// Choosing one line out of four shows that the group passes on the chosen lines and not all it
	// lists.
	grp->lineSel()->setChosen( want );
	grp->get2DGeomIDs( ids );
	EXPECT_EQ( ids, want );
	EXPECT_EQ( grp->num2DLinesChosen(), 1 );
    }
    else
    {
	grp->get2DGeomIDs( ids );
	EXPECT_TRUE( ids.isEmpty() );
	EXPECT_EQ( grp->num2DLinesChosen(), 0 );
    }

    TrcKeyZSampling tkzs;
    grp->get3Dsel( tkzs );
    // Without a 3D part the box and the area selection are null, so the test has to stop here.
    if ( !c.with3d )
    {
	EXPECT_TRUE( tkzs.isEmpty() );
	return;
    }
    // Checked at start: the survey's area.
    EXPECT_TRUE( grp->include3DBox()->isChecked() );
    EXPECT_EQ( tkzs.hsamp_, SI().sampling(false).hsamp_ );
    EXPECT_TRUE( grp->subSel()->sensitive() );
    grp->include3DBox()->setChecked( false );
    // The same object still holds the survey's area from the first call, so this also shows that
    // the call empties it.
    grp->get3Dsel( tkzs );
    EXPECT_TRUE( tkzs.isEmpty() );
    EXPECT_FALSE( grp->subSel()->sensitive() );
    // Switching the area off has to reach the fields inside it, and switching it on again has to
    // bring them back.
    EXPECT_FALSE( grp->subSel()->inlFld()->sensitive() );
    grp->include3DBox()->setChecked( true );
    EXPECT_TRUE( grp->subSel()->inlFld()->sensitive() );
    EXPECT_TRUE( drv_.allMet() );
}

INSTANTIATE_TEST_SUITE_P( Table, DataSel, ::testing::Values(
    DataSelCase{ "2D demo survey", true, true, false, true },
    DataSelCase{ "3D demo survey", true, false, true, false },
    DataSelCase{ "mixed demo survey", true, true, true, true },
    DataSelCase{ "2D survey without line data", false, true, false, false },
    DataSelCase{ "mixed survey without line data", false, true, true, false }
    ) );


// The box is changed while its notifier is stopped, so the group does not hear of it and the area
// stays sensitive. finalise() then has to bring the area in line with the box.
TEST( DataSelInit, UncheckedBeforeFinaliseGivesInsensitiveArea )
{
    BufferString err;
    ASSERT_TRUE( OrvTest::makeEmptySurvey(SurveyInfo::Only3D,err) ) << err.buf();
    uiGroup top( nullptr, "top" );
    auto* grp = new ui2D3DDataSelGrp( &top );
    {
	// The block ends the stopper before finalise(), so only the change to the box itself goes
	// unnoticed.
	NotifyStopper ns( grp->include3DBox()->activated );
	grp->include3DBox()->setChecked( false );
    }
    EXPECT_TRUE( grp->subSel()->sensitive() );
    grp->finalise();
    EXPECT_FALSE( grp->subSel()->sensitive() );
}
