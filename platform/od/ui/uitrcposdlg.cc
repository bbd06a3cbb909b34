/*
 * Builds a dialog for choosing one trace and a Z range, and turns the fields into a
 * TrcKeyZSampling. Which fields exist depends on the constructor: inline and crossline in 3D, line
 * and trace number in 2D, and a trace number alone for a data pack. The other methods test the
 * field pointers to tell these cases apart, so a field that is not built must stay null.
 * getTrcKeyZSampling() starts from the stored sampling and overwrites what the fields give, and
 * acceptOK() checks that same result.
 */
#include "uitrcposdlg.h"
#include "uigeninput.h"
#include "uilineedit.h"
#include "uimsg.h"
#include "uispinbox.h"
#include "ioman.h"
#include "seisioobjinfo.h"
#include "survgeom2d.h"

uiTrcPositionDlg::uiTrcPositionDlg( uiParent* p, const TrcKeyZSampling& cs,
				    bool is2d, const MultiID& mid )
    : uiDialog(p,uiDialog::Setup(uiString("Attribute trace position"))
			.modal(false))
    , is2d_(is2d), tkzs_(cs), mid_(mid)
{
    if ( is2d_ )
    {
	BufferStringSet lines;
	if ( !mid.isUdf() )
	{
	    SeisIOObjInfo info( mid );
	    info.getLineNames( lines );
	}
	// Reached without a data set as well as with one that yields no lines; the chooser then offers
	// the lines that have data.
	if ( lines.isEmpty() )
	{
	    TypeSet<Pos::GeomID> ids;
	    SeisIOObjInfo::getLinesWithData( lines, ids );
	}
	build2D( lines );
    }
    else
	build3D();
    // Comes last, because buildZ() attaches its field below one that the steps above have made.
    buildZ();
}

uiTrcPositionDlg::uiTrcPositionDlg( uiParent* p, const DataPack::FullID& fid )
    : uiDialog(p,uiDialog::Setup(uiString("Attribute trace position"))
			.modal(false))
    , is2d_(true), tkzs_(false), dpfid_(fid)
{
    // A pack's traces are numbered along its first axis.
    const auto* fdp = dynamic_cast<const FlatDataPack*>( DPM().get(fid) );
    // Stays 1..1 when the id does not lead to a flat data pack.
    StepInterval<int> trcrg( 1, 1, 1 );
    if ( fdp )
    {
	const auto& r1 = fdp->posData().range( true );
	const int n1 = fdp->data().info().getSize( 0 );
	// The stop follows from the number of samples: start 100, step 2 and 5 traces give 100 + 4*2 =
	// 108. A step below 1 becomes 1, as trace numbers are whole.
	trcrg = StepInterval<int>( mNINT32(r1.start),
			mNINT32(r1.start + (n1-1)*r1.step),
			r1.step >= 1 ? mNINT32(r1.step) : 1 );
	const auto& r2 = fdp->posData().range( false );
	const int n2 = fdp->data().info().getSize( 1 );
	// The second axis of the pack serves as the Z range, which buildZ() puts in its field.
	tkzs_.zsamp_ = StepInterval<float>( float(r2.start),
			float(r2.start + (n2-1)*r2.step), float(r2.step) );
    }
    IntInpSpec inpspec( trcrg.start );
    inpspec.setLimits( trcrg ).setName( "Trace number" );
    trcnrfld_ = new uiGenInput( this, uiString("Trace number"), inpspec );
    buildZ();
}

uiTrcPositionDlg::~uiTrcPositionDlg()
{ detachAllNotifiers(); }

void uiTrcPositionDlg::build3D()
{
    const StepInterval<int> inlrg = tkzs_.hsamp_.lineRange();
    const StepInterval<int> crlrg = tkzs_.hsamp_.trcRange();
    IntInpSpec ispec( inlrg.snappedCenter() );
    ispec.setLimits( inlrg ).setName( "Inline" );
    inlfld_ = new uiGenInput( this, uiString("Compute on Inline"), ispec );
    auto* lsb = new uiLabeledSpinBox( this, uiString("Cross-line"), 0,
				      "Crossline" );
    crlfld_ = lsb->box();
    crlfld_->setInterval( crlrg );
    // Set after the interval, since the spin box clamps a value to the range it has at that
    // moment.
    crlfld_->setValue( crlrg.snappedCenter() );
    lsb->attach( rightOf, inlfld_ );
}

void uiTrcPositionDlg::build2D( const BufferStringSet& lines )
{
    auto* lbl = new uiLabel( this, uiString("Compute on line:") );
    linesfld_ = new uiComboBox( this, lines, "Line name" );
    linesfld_->attach( rightOf, lbl );
    mAttachCB( linesfld_->selectionChanged, uiTrcPositionDlg::lineSel );
    IntInpSpec inpspec;
    inpspec.setName( "Trace number" );
    trcnrfld_ = new uiGenInput( this, uiString("at trace number:"), inpspec );
    trcnrfld_->attach( alignedBelow, linesfld_ );
    // Called by hand to give the first line its trace range; both fields must exist by now, or
    // lineSel() returns at once.
    lineSel( nullptr );
}

void uiTrcPositionDlg::buildZ()
{
    FloatInpIntervalSpec zs( true );
    zs.setName( "Z start", 0 ).setName( "Z stop", 1 ).setName( "Z step", 2 );
    zrgfld_ = new uiGenInput( this, uiString("Z Range"), zs );
    zrgfld_->setValue( tkzs_.zsamp_ );
    if ( trcnrfld_ ) zrgfld_->attach( alignedBelow, trcnrfld_ );
    else if ( inlfld_ ) zrgfld_->attach( alignedBelow, inlfld_ );
}

void uiTrcPositionDlg::lineSel( CallBacker* )
{
    if ( !linesfld_ || !trcnrfld_ ) return;
    const auto* geom = Survey::GM().getGeometry( linesfld_->text() );
    const auto* g2d = geom ? geom->as2D() : nullptr;
    // A name without a 2D geometry leaves the limits and the number as they were.
    if ( !g2d ) return;
    const StepInterval<int> trg = g2d->trcNrRange();
    trcnrfld_->setLimits( trg );
    const int cur = trcnrfld_->getIntValue();
    // A number that also exists on the new line is kept. With range 100..200, 150 stays, while 250
    // or an undefined number goes to the centre.
    trcnrfld_->setValue( mIsUdf(cur) || !trg.includes(cur) ? trg.snappedCenter()
							   : cur );
}

TrcKeyZSampling uiTrcPositionDlg::getTrcKeyZSampling() const
{
    TrcKeyZSampling cs( tkzs_ );
    if ( inlfld_ && crlfld_ )
    {
	const BinID bid( inlfld_->getIntValue(), crlfld_->getIntValue() );
	// Start and stop are equal, so the sampling holds one trace.
	cs.hsamp_.start_ = cs.hsamp_.stop_ = bid;
    }
    else if ( trcnrfld_ )
    {
	const int trcnr = trcnrfld_->getIntValue();
	Pos::GeomID gid;
	if ( linesfld_ ) gid = Survey::GM().getGeomID( linesfld_->text() );
	cs.hsamp_.geomid_ = gid;
	// In 2D the line part of the position holds the geometry id, or 0 when that is undefined.
	const int lnr = gid.isUdf() ? 0 : gid.asInt();
	cs.hsamp_.start_ = cs.hsamp_.stop_ = BinID( lnr, trcnr );
    }
    if ( zrgfld_ )
    {
	const StepInterval<float> zr = zrgfld_->getFStepInterval();
	// Start and stop are taken as a pair; if one is undefined, the stored Z range remains.
	if ( !mIsUdf(zr.start) && !mIsUdf(zr.stop) )
	{
	    cs.zsamp_.start = zr.start;
	    cs.zsamp_.stop = zr.stop;
	    // A missing, zero or negative step keeps the stored one.
	    if ( !mIsUdf(zr.step) && zr.step > 0 ) cs.zsamp_.step = zr.step;
	}
    }
    return cs;
}

uiTrcPositionDlg::LineKey uiTrcPositionDlg::getLineKey() const
{
    LineKey lk;
    if ( linesfld_ ) lk.linename_ = linesfld_->text();
    return lk;
}

bool uiTrcPositionDlg::acceptOK( CallBacker* )
{
    const TrcKeyZSampling cs = getTrcKeyZSampling();
    // The inline is tested only when its field exists, because in 2D that place holds a line
    // number from the geometry id.
    if ( cs.hsamp_.start_.isUdf() || mIsUdf(cs.hsamp_.start_.crl())
      || (inlfld_ && mIsUdf(cs.hsamp_.start_.inl())) )
    {
	uiMSG().error( uiString("Please give a position") );
	return false;
    }
    // The data pack dialog has no line chooser and skips this test.
    if ( linesfld_ && BufferString(linesfld_->text()).isEmpty() )
    {
	uiMSG().error( uiString("Please choose a line") );
	return false;
    }
    return true;
}
