/*
 * Collects map points into one polygon, reduces them to their convex hull and hands that out as a
 * closed pick set. Two exclusive tick boxes choose the source, and only the chosen one is read on
 * accept. The fill methods first empty the shared polygon and leave raw points in it; accepting
 * then replaces these by the hull, and also stores the name and Z. The set is built from that
 * state, so it must be asked for after a successful accept.
 */
#include "uiconvexhull.h"
#include "uiorvtoolsinput.h"

#include "ui2d3ddataselgrp.h"
#include "uihorinputgrp.h"
#include "uiseis2dlineselgrp.h"

#include "uibutton.h"
#include "uicolorinput.h"
#include "uigeninput.h"
#include "uigroup.h"
#include "uimsg.h"
#include "uiscreenshots.h"

#include "emhorizon2d.h"
#include "emhorizon3d.h"
#include "emmanager.h"
#include "errmsg.h"
#include "ioman.h"
#include "survgeom2d.h"
#include "survinfo.h"

uiConvexHull::uiConvexHull( uiParent* p )
    : uiDialog(p,uiDialog::Setup(tr("Create Convex Hull Polygon"),uiString(),
				 HelpKey("dax","pcvx")))
{
    setCtrlStyle( OkAndCancel );
    setOkText( tr("Create") );
    setShrinkAllowed( true );
    poly_.setClosed( true );

    OrvTools::makeNewPickSetFields( this, namefld_, zfld_, colfld_ );

    auto* navsep = new uiSeparator( this, "Navigation Data Selection" );
    navsep->attach( ensureBelow, colfld_ );
    usenavfld_ = new uiCheckBox( this, tr("Use Navigation Data") );
    usenavfld_->setChecked( true );
    usenavfld_->attach( alignedBelow, colfld_ );
    usenavfld_->attach( ensureBelow, navsep );
    navgrp_ = new OrvLib::ui2D3DDataSelGrp( this );
    navgrp_->attach( alignedBelow, usenavfld_ );

    // The horizon controls are made only when the survey has the data type and the store has a
    // horizon of that type. Otherwise usehorfld_ and horgrp_ stay null, which is why later code
    // tests them.
    const bool with2d = SI().has2D()
	&& IOM().nrEntries( EMHorizon2DTranslatorGroup::ioContext() ) > 0;
    const bool with3d = SI().has3D()
	&& IOM().nrEntries( EMHorizon3DTranslatorGroup::ioContext() ) > 0;
    if ( with2d || with3d )
    {
	auto* horsep = new uiSeparator( this, "Horizon Data Selection" );
	horsep->attach( ensureBelow, navgrp_ );
	usehorfld_ = new uiCheckBox( this, tr("Use Horizon Data") );
	usehorfld_->setChecked( !usenavfld_->isChecked() );
	usehorfld_->attach( alignedBelow, navgrp_ );
	usehorfld_->attach( ensureBelow, horsep );
	horgrp_ = new OrvLib::uiHorInputGrp( this, with2d, with3d, true );
	horgrp_->attach( alignedBelow, usehorfld_ );
	mAttachCB( usehorfld_->activated, uiConvexHull::useHorCB );
    }

    mAttachCB( usenavfld_->activated, uiConvexHull::useNavCB );
    mAttachCB( postFinalize(), uiConvexHull::initDlg );
}


uiConvexHull::~uiConvexHull()
{
    detachAllNotifiers();
}


void uiConvexHull::updateSensitivity()
{
    navgrp_->setSensitive( usenavfld_->isChecked() );
    if ( horgrp_ && usehorfld_ )
	horgrp_->setSensitive( usehorfld_->isChecked() );
}


void uiConvexHull::initDlg( CallBacker* )
{
    updateSensitivity();
}


// Gives the other box the opposite state, as useHorCB does in turn, so one source is ticked at a
// time. Without horizon controls the navigation box can be cleared with nothing taking its place;
// accepting then finds no points and is refused.
void uiConvexHull::useNavCB( CallBacker* )
{
    if ( usehorfld_ )
	usehorfld_->setChecked( !usenavfld_->isChecked() );
    updateSensitivity();
}


void uiConvexHull::useHorCB( CallBacker* )
{
    if ( usehorfld_ )
	usenavfld_->setChecked( !usehorfld_->isChecked() );
    updateSensitivity();
}


void uiConvexHull::addPoint( const Coord& c )
{
    // Undefined coordinates are dropped here, so the callers need not test what a transform or a
    // line position gives.
    if ( c.isDefined() )
	poly_.add( Geom::Point2D<double>(c.x,c.y) );
}


void uiConvexHull::fillPolyFromNav()
{
    poly_.setEmpty();
    TypeSet<Pos::GeomID> geomids;
    navgrp_->get2DGeomIDs( geomids );
    for ( const Pos::GeomID& gid : geomids )
    {
	const Survey::Geometry* geom = Survey::GM().getGeometry( gid );
	const Survey::Geometry2D* geom2d = geom ? geom->as2D() : nullptr;
	if ( !geom2d || geom2d->data().isEmpty() )
	    continue;
	addPoint( geom2d->data().positions().first().coord_ );
	addPoint( geom2d->data().positions().last().coord_ );
    }

    TrcKeyZSampling tkzs;
    navgrp_->get3Dsel( tkzs );
    // Without a 3D selection the line ends gathered above are kept as they are.
    if ( tkzs.isEmpty() )
	return;
    const TrcKeySampling& hs = tkzs.hsamp_;
    // The corners go round the area in turn: inlines 100-124 and crosslines 300-331 give 100/300,
    // 100/331, 124/331 and 124/300.
    addPoint( SI().transform(hs.start_) );
    addPoint( SI().transform(BinID(hs.start_.inl(),hs.stop_.crl())) );
    addPoint( SI().transform(hs.stop_) );
    addPoint( SI().transform(BinID(hs.stop_.inl(),hs.start_.crl())) );
}


// Logs the failure as the host does and shows it, so the dialog stays open
// instead of making a polygon of whatever was collected.
static bool horizonFailure( const char* logged, const char* shown )
{
    ErrMsg( logged );
    uiMSG().error( uiString(shown) );
    return false;
}


bool uiConvexHull::fillPolyFromHorizon()
{
    poly_.setEmpty();
    if ( !horgrp_ )
	return true;

    // Either id may be undefined, meaning no horizon of that kind is chosen. When both are set,
    // their points go into the same polygon and make one hull.
    MultiID hor2did, hor3did;
    horgrp_->getHorIds( hor2did, hor3did );
    if ( !hor3did.isUdf() )
    {
	TrcKeyZSampling tkzs;
	horgrp_->get3Dsel( tkzs );
	RefMan<EM::EMObject> obj = EM::EMM().loadIfNotFullyLoaded( hor3did );
	if ( !obj )
	    return horizonFailure(
		"uiConvexHull::fillPolyFromHorizon - loading 3D horizon failed",
		"uiConvexHull - loading 3D horizon failed" );
	const auto* hor3d = dynamic_cast<const EM::Horizon3D*>( obj.ptr() );
	if ( !hor3d )
	    return horizonFailure(
		"uiConvexHull::fillPolyFromHorizon - casting 3D horizon failed",
		"uiConvexHull - casting 3D horizon failed" );

	// The first and last node of an inline bound all its nodes, so these
	// give the hull of every defined node.
	const TrcKeySampling& area = tkzs.hsamp_;
	const int nrtrcs = area.nrTrcs();
	for ( int il=0; il<area.nrLines(); il++ )
	{
	    BinID first = BinID::udf(), last = BinID::udf();
	    for ( int it=0; it<nrtrcs; it++ )
	    {
		const BinID bid = area.atIndex( il, it );
		if ( mIsUdf(hor3d->getZ(bid)) )
		    continue;
		// With defined nodes at crosslines 303, 304 and 310, first stays 303 and last ends at 310.
		// A single defined node is added twice.
		if ( first.isUdf() )
		    first = bid;
		last = bid;
	    }
	    if ( first.isUdf() )
		continue;
	    addPoint( SI().transform(first) );
	    addPoint( SI().transform(last) );
	}
    }

    if ( !hor2did.isUdf() )
    {
	RefMan<EM::EMObject> obj = EM::EMM().loadIfNotFullyLoaded( hor2did );
	if ( !obj )
	    return horizonFailure(
		"uiConvexHull::fillPolyFromHorizon - loading 2D horizon failed",
		"uiConvexHull - loading 2D horizon failed" );
	const auto* hor2d = dynamic_cast<const EM::Horizon2D*>( obj.ptr() );
	if ( !hor2d )
	    return horizonFailure( "uiConvexHull - casting 2D horizon failed",
				   "uiConvexHull - casting 2D horizon failed" );

	TypeSet<Pos::GeomID> geomids;
	horgrp_->getGeoMids( geomids );
	for ( const Pos::GeomID& gid : geomids )
	{
	    const StepInterval<int> trcrg = hor2d->geometry().colRange( gid );
	    const Survey::Geometry* geom = Survey::GM().getGeometry( gid );
	    const Survey::Geometry2D* geom2d = geom ? geom->as2D() : nullptr;
	    // An undefined or zero-step range cannot be walked trace by trace, so such a line is
	    // skipped and the others still count.
	    if ( !geom2d || mIsUdf(trcrg.start) || mIsUdf(trcrg.stop)
	      || mIsUdf(trcrg.step) || trcrg.step == 0 )
		continue;

	    // A trace without a position on the line adds no point.
	    Coord first = Coord::udf(), last = Coord::udf();
	    // Both ends count: traces 10 to 50 with step 10 make 4 steps and 5 traces.
	    const int nrtrcs = trcrg.nrSteps() + 1;
	    for ( int idx=0; idx<nrtrcs; idx++ )
	    {
		const int trcnr = trcrg.atIndex( idx );
		Coord pos;
		if ( mIsUdf(hor2d->getZ(gid,trcnr))
		  || !geom2d->getPosByTrcNr(trcnr,pos) )
		    continue;
		if ( !first.isDefined() )
		    first = pos;
		last = pos;
	    }
	    if ( !first.isDefined() )
		continue;
	    addPoint( first );
	    addPoint( last );
	}
    }
    return true;
}


bool uiConvexHull::acceptOK( CallBacker* )
{
    // Name and Z are settled before the points are gathered, so a refused entry does not cost a
    // horizon load.
    if ( !OrvTools::getNewPickSetName(*namefld_,name_)
      || !OrvTools::getSurveyZ(*zfld_,z_) )
	return false;

    if ( usenavfld_->isChecked() )
	fillPolyFromNav();
    else if ( !fillPolyFromHorizon() )
	return false;

    // The hull takes the place of the collected points in poly_. One 2D line gives only two end
    // points, so choosing it alone ends in the error below.
    poly_.convexHull();
    // Fewer than three hull points make no polygon.
    if ( poly_.size() < 3 )
    {
	uiMSG().error( tr("No data points found for the hull") );
	return false;
    }
    return true;
}


RefMan<Pick::Set> uiConvexHull::getPolygon() const
{
    // Name and Z come from the last accept, but the colour is read from the field now.
    RefMan<Pick::Set> ps = OrvTools::newPickSet( name_, colfld_->color(),
						 Pick::Set::Disp::Close );
    for ( int idx=0; idx<poly_.size(); idx++ )
    {
	const Geom::Point2D<double>& pt = poly_.getVertex( idx );
	ps->add( Pick::Location(pt.x,pt.y,z_) );
    }
    return ps;
}


// For od_main --screenshot: the survey's lines chosen, a name given.
static const bool screenshotadded_ = []
{
    uiScreenshots::add( "orvtools_convex_hull", []( uiParent* p )
    {
	auto* dlg = new uiConvexHull( p );
	dlg->nameFld()->setText( "Data hull" );
	if ( OrvLib::uiSeis2DLineSelGrp* ls = dlg->navGrp()->lineSel() )
	    ls->chooseAll( true );
	return static_cast<uiBaseObject*>( dlg );
    } );
    return true;
}();
