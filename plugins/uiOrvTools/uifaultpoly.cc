/*
 * Derives an open polyline from one 3D horizon and each selected fault. Accepting loads the
 * horizon and stores it with the name prefix; the faults are not loaded at that point. Polylines
 * are then asked for one by one, by index from 0 to nrFaults() - 1, and each request loads its own
 * fault. The dialog must still exist by then, since the fault list and the colour are read from
 * its fields.
 */
#include "uifaultpoly.h"
#include "orvtoolsgeom.h"
#include "uiorvtoolsinput.h"

#include "uicolorinput.h"
#include "uigeninput.h"
#include "uiioobjsel.h"
#include "uimsg.h"
#include "uiscreenshots.h"

#include "emfault3d.h"
#include "emmanager.h"
#include "errmsg.h"
#include "ioman.h"

uiFaultPoly::uiFaultPoly( uiParent* p )
    : uiDialog(p,uiDialog::Setup(tr("Create Fault Polygons/Polylines"),
				 uiString(),HelpKey("dax","fpl")))
{
    setCtrlStyle( OkAndCancel );
    setOkText( tr("Create") );
    setShrinkAllowed( true );

    horfld_ = new uiIOObjSel( this, EMHorizon3DTranslatorGroup::ioContext(),
			      uiStrings::s3DHorizon() );
    faultfld_ = new uiFaultParSel( this, false, false );
    faultfld_->attach( alignedBelow, horfld_ );
    prefixfld_ = new uiGenInput( this, tr("Fault polygon/polyline prefix"),
				 StringInpSpec() );
    prefixfld_->attach( alignedBelow, faultfld_ );
    colfld_ = new uiColorInput( this,
		uiColorInput::Setup(OD::getRandStdDrawColor())
			.lbltxt(uiStrings::sColor()) );
    colfld_->attach( alignedBelow, prefixfld_ );
}


uiFaultPoly::~uiFaultPoly()
{
    detachAllNotifiers();
}


int uiFaultPoly::nrFaults() const
{
    return faultfld_->nrSelFaults();
}


bool uiFaultPoly::acceptOK( CallBacker* )
{
    const IOObj* ioobj = horfld_->ioobj( true );
    if ( !ioobj )
    {
	uiMSG().error( tr("Please select a 3D horizon.") );
	return false;
    }

    RefMan<EM::EMObject> obj = EM::EMM().loadIfNotFullyLoaded( ioobj->key() );
    if ( !obj )
    {
	ErrMsg( "uiFaultPoly::acceptOK - loading 3D horizon failed" );
	return false;
    }
    auto* hor = dynamic_cast<EM::Horizon3D*>( obj.ptr() );
    if ( !hor )
    {
	ErrMsg( "uiFaultPoly::acceptOK - casting 3D horizon failed" );
	return false;
    }

    // Both are stored only after the horizon has loaded and proved to be of the right type, so a
    // failed accept leaves the former values in place.
    hor_ = hor;
    prefix_ = prefixfld_->text();
    prefix_.trimBlanks();
    return true;
}


// A null result means failure, with a message already shown; one failing fault does not stop
// requests for the others.
RefMan<Pick::Set> uiFaultPoly::getPolyForFault( int idx ) const
{
    if ( idx < 0 || idx >= nrFaults() )
    {
	uiMSG().error( tr("uiFaultPoly::getPolyForFault - "
			  "fault index out of range") );
	return nullptr;
    }

    const MultiID& faultid = faultfld_->selFaultIDs()[idx];
    RefMan<EM::EMObject> obj = EM::EMM().loadIfNotFullyLoaded( faultid );
    if ( !obj )
    {
	uiMSG().error( tr("uiFaultPoly::getPolyForFault - "
			  "failed to load fault id %1").arg(faultid.toString()) );
	return nullptr;
    }
    const auto* fault = dynamic_cast<const EM::Fault3D*>( obj.ptr() );
    if ( !fault )
    {
	uiMSG().error( tr("uiFaultPoly::getPolyForFault - casting fault "
			  "surface failed for id %1").arg(faultid.toString()) );
	return nullptr;
    }

    // hor_ is set only by a successful accept, so a request made before that ends in the message
    // below.
    const Geometry::BinIDSurface* surf = hor_
		? hor_->geometry().geometryElement() : nullptr;
    if ( !surf )
    {
	uiMSG().error( tr("uiFaultPoly::getPolyForFault - failed getting "
			  "BinIDSurface for horizon %1")
			.arg(hor_ ? hor_->name() : BufferString()) );
	return nullptr;
    }

    TypeSet<Coord3> pts;
    OrvTools::faultHorizonPolyline( fault->geometry(), *surf, pts );

    // The prefix is put straight before the fault's name: "FP_" and "F1" give "FP_F1". When no
    // points were found, the result is an empty set, not null.
    RefMan<Pick::Set> ps = OrvTools::newPickSet(
			BufferString(prefix_,fault->name()).buf(),
			colfld_->color(), Pick::Set::Disp::Open );
    for ( const Coord3& pt : pts )
	ps->add( Pick::Location(pt) );
    return ps;
}


// For od_main --screenshot: the survey's faults chosen, a prefix given.
static const bool screenshotadded_ = []
{
    uiScreenshots::add( "orvtools_fault_polygons", []( uiParent* p )
    {
	auto* dlg = new uiFaultPoly( p );
	ObjectSet<IOObj> objs;
	IOM().getEntries( EMFault3DTranslatorGroup::ioContext(), objs );
	TypeSet<MultiID> ids;
	for ( const IOObj* obj : objs )
	    ids.add( obj->key() );
	// The keys have been copied into ids, so the listed objects can be deleted before the
	// selection is made.
	deepErase( objs );
	dlg->faultFld()->setSelectedFaults( ids );
	dlg->prefixFld()->setText( "FP " );
	return static_cast<uiBaseObject*>( dlg );
    } );
    return true;
}();
