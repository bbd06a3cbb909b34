// What every attribute editor of the collection does alike, on the
// editor as the plug-in registers it and on a description of the engine's
// template: reading back what was shown changes nothing and makes default
// choices explicit, an undefined number shows its default, and a
// description of another attribute is refused by both calls.
// One row per editor; editors of later plug-ins add theirs.

#include "attribedtesthelp.h"
#include "envvars.h"
#include "filepath.h"
#include "plugins.h"
#include "uispinbox.h"
#include "uitesthelp.h"

using namespace Attrib;

namespace
{

struct EditorRow
{
    const char*	plugin_;	// the editor's plug-in
    const char*	engine_;	// the attribute's plug-in
    const char*	attrnm_;
    const char*	dispnm_;
    const char*	pagekey_;
    // A number made undefined, the field element showing it, its default
    // there (null key: the attribute has no number).
    const char*	udfkey_;
    int		udfidx_;
    const char*	udffld_;
    int		udfelem_;
    double	udfdefault_;
    // A number the template leaves undefined without a default: shown and
    // written as this value on the first read-back.
    const char*	fillkey_ = nullptr;
    int		fillval_ = 0;
    // Makes the template a stored description (e.g. names a script).
    void	(*prepare_)(Desc&) = nullptr;
};

// The collection's script with numbers, a selection and extra parameters,
// stored once through its editor as the set editor does.
void prepareScript( Desc& desc )
{
    SetEnvVar( "PYTHONDONTWRITEBYTECODE", "1" );
    desc.getValParam( "interpfile" )->setValue( ORV_PYTHON );
    desc.getValParam( "exfile" )->setValue(
			ORV_SOURCE_DIR "/python/orvpy/ex_params.py" );
    auto ed = EdTest::makeEditor( "ScriptCalc" );
    ASSERT_TRUE( ed );
    ASSERT_TRUE( ed->setParameters(desc) );
    ASSERT_TRUE( ed->getParameters(desc) );
}

const EditorRow rows[] =
{
    { "uiOffsetCalc", "OffsetCalc", "OffsetCalc", "AVO Attributes", "avo",
      "slope", 0, "Crossplot Slope", 0, 1 },
    { "uiCalmCalc", "CalmCalc", "MLVFilter", "MLV Filter", "mlv",
      "sdevs", 0, "Trim to", 0, 3 },
    { "uiTiltCalc", "TiltCalc", "TiltCalc", "TiltCalc", "tilt",
      "gate", 1, "Event time gate (ms)", 1, 20 },
    { "uiDeltaCalc", "DeltaCalc", "DeltaCalc", "Gradient Attribute", "grad",
      nullptr, 0, nullptr, 0, 0 },
    { "uiCascadeCalc", "CascadeCalc", "CascadeCalc",
      "Recursive spectral decomposition", "cascade",
      "gate", 1, "Time gate (ms)", 1, 20 },
    { "uiLocusCalc", "LocusCalc", "LTFAttrib",
      "Spectral Decomposition by Local Attribute", "ltf",
      "niter", 0, "Iterations", 0, 100 },
    { "uiBandCalc", "BandCalc", "EFDModesAttrib", "EFD Modes", "efd",
      "nrmodes", 0, "Number of Modes", 0, 5 },
    { "uiBandCalc", "BandCalc", "EFDSpectrumAttrib",
      "EFD Spectral Decomposition", "efd",
      "step", 0, "Step", 0, 5, "nrmodes", 5 },
    { "uiScriptCalc", "ScriptCalc", "ScriptCalc", "External Attribute", "ext",
      "par0", 0, "Scale", 0, 0, nullptr, 0, prepareScript },
    { "uiLineGap", "Mistie", "MistieApplier", "Mistie Application", "mistie",
      nullptr, 0, nullptr, 0, 0 },
};

void PrintTo( const EditorRow& row, std::ostream* os )
{ *os << row.plugin_; }

// Enums and bools that are still unset.
BufferStringSet unsetChoices( const Desc& desc )
{
    BufferStringSet res;
    for ( int idx=0; idx<desc.nrParams(); idx++ )
    {
	const Param* par = desc.getParam( idx );
	const auto* ep = dynamic_cast<const EnumParam*>( par );
	const auto* bp = dynamic_cast<const BoolParam*>( par );
	if ( (ep && !ep->isSet()) || (bp && !bp->isSet()) )
	    res.add( par->getKey() );
    }
    return res;
}

class AttribEditor : public ::testing::TestWithParam<EditorRow>
{
protected:
    void SetUp() override
    {
	const EditorRow& row = GetParam();
	ASSERT_TRUE( EdTest::loadPlugin(row.engine_) ) << row.engine_;
	ASSERT_TRUE( EdTest::loadPlugin(row.plugin_) ) << row.plugin_;
	ed_ = EdTest::makeEditor( row.attrnm_ );
	ASSERT_TRUE( ed_ ) << "no editor for " << row.attrnm_;
	desc_ = EdTest::newDesc( row.attrnm_ );
	ASSERT_TRUE( desc_ );
	if ( row.prepare_ )
	{
	    row.prepare_( *desc_ );
	    ASSERT_TRUE( ed_->setParameters(*desc_) );
	}
    }
    TestDriver			drv_;
    std::unique_ptr<uiAttrDescEd> ed_;
    RefMan<Desc>		desc_;
};

} // namespace


TEST_P( AttribEditor, IsRegisteredUnderTheCollection )
{
    const EditorRow& row = GetParam();
    const int idx = uiAF().indexOf( row.attrnm_ );
    ASSERT_GE( idx, 0 );
    EXPECT_STREQ( uiAF().getDisplayName(idx), row.dispnm_ );
    EXPECT_STREQ( uiAF().getGroupName(idx), "OrvPlugins" );
    EXPECT_EQ( uiAF().domainType(idx), 0 );
    EXPECT_EQ( uiAF().dimensionType(idx), 0 );
    EXPECT_STREQ( ed_->displayName(), row.dispnm_ );
    EXPECT_STREQ( ed_->attribName(), row.attrnm_ );
    EXPECT_EQ( ed_->helpKey(), HelpKey("dax",row.pagekey_) );
}


TEST_P( AttribEditor, ReadBackChangesNothingAndSetsTheChoices )
{
    const EditorRow& row = GetParam();
    ASSERT_TRUE( ed_->setDesc(*desc_) );
    const BufferString before = desc_->getDefStr();
    for ( const bool useflag : { true, false } )
    {
	bool changed = false;
	unsigned int nrchg = 0;
	ed_->setChangeTracker( useflag ? ChangeTracker(&changed)
				       : ChangeTracker(&nrchg) );
	ASSERT_TRUE( ed_->getParameters(*desc_) );
	// Only the first read-back fills in the undefined number.
	EXPECT_EQ( changed, useflag && row.fillkey_ );
	EXPECT_EQ( nrchg, 0u );
	EXPECT_TRUE( unsetChoices(*desc_).isEmpty() )
	    << unsetChoices(*desc_).cat(", ").buf();
    }
    // Only the explicit choices were added to the definition.
    RefMan<Desc> fresh = EdTest::newDesc( row.attrnm_ );
    for ( int idx=0; idx<fresh->nrParams(); idx++ )
    {
	Param* par = fresh->getParam( idx );
	if ( auto* ep = dynamic_cast<EnumParam*>(par) )
	    ep->setValue( ep->getDefaultIntValue() );
	if ( auto* bp = dynamic_cast<BoolParam*>(par) )
	    bp->setValue( bp->getDefaultBoolValue() );
    }
    if ( row.fillkey_ )
	fresh->getValParam( row.fillkey_ )->setValue( row.fillval_ );
    if ( row.prepare_ )
	row.prepare_( *fresh );
    EXPECT_EQ( desc_->getDefStr(), fresh->getDefStr() ) << before.buf();
}


TEST_P( AttribEditor, UndefinedNumberShowsItsDefault )
{
    const EditorRow& row = GetParam();
    if ( !row.udfkey_ )
	GTEST_SKIP() << row.attrnm_ << " has no numeric parameter";
    ValParam* par = desc_->getValParam( row.udfkey_ );
    ASSERT_TRUE( par );
    par->setValue( mUdf(float), row.udfidx_ );
    // Another value first, so the field must change to show the default.
    if ( auto* sb = findByName<uiSpinBox>(ed_.get(),row.udffld_) )
    {
	sb->setValue( sb->minValue() == row.udfdefault_ ? sb->maxValue()
							 : sb->minValue() );
	ASSERT_TRUE( ed_->setParameters(*desc_) );
	EXPECT_EQ( sb->getDValue(), row.udfdefault_ );
	return;
    }
    auto* fld = EdTest::field<uiGenInput>( *ed_, row.udffld_ );
    ASSERT_TRUE( fld );
    fld->setValue( -77.f, row.udfelem_ );
    ASSERT_TRUE( ed_->setParameters(*desc_) );
    EXPECT_EQ( fld->getDValue(row.udfelem_), row.udfdefault_ );
}


TEST_P( AttribEditor, AnotherAttributesDescriptionIsRefused )
{
    const EditorRow& row = GetParam();
    // The next row's attribute.
    const int nr = int( sizeof(rows)/sizeof(rows[0]) );
    int me = 0;
    while ( rows[me].attrnm_ != row.attrnm_ ) me++;
    const EditorRow& other = rows[ (me+1) % nr ];
    ASSERT_TRUE( EdTest::loadPlugin(other.engine_) );
    RefMan<Desc> od = EdTest::newDesc( other.attrnm_ );
    ASSERT_TRUE( od );
    const BufferString before = od->getDefStr();
    const BufferStringSet unsetbefore = unsetChoices( *od );
    unsigned int nrchg = 0;
    ed_->setChangeTracker( ChangeTracker(&nrchg) );
    EXPECT_FALSE( ed_->setParameters(*od) );
    EXPECT_FALSE( ed_->getParameters(*od) );
    EXPECT_EQ( od->getDefStr(), before );
    EXPECT_EQ( unsetChoices(*od), unsetbefore );
    EXPECT_EQ( nrchg, 0u );
}


INSTANTIATE_TEST_SUITE_P( Editors, AttribEditor, ::testing::ValuesIn(rows),
    []( const auto& info ) { return std::string(info.param.attrnm_); } );
