/*
 * Computes one attribute of a stored attribute set through the engine and writes it to a seismic
 * entry in the data store. The dialog reads the chosen set twice: on selection, to list the
 * attributes, and again on acceptance, to build the description set the engine runs on. Both
 * passes share the same read and name-listing helpers, so a list position means the same thing in
 * each. A manager tied to the main window keeps at most one dialog for 2D and one for 3D, opens
 * them from the menu and drops them when the survey changes.
 */
#include "uiattrvolout.h"

#include "attribengine.h"
#include "attribseisio.h"
#include "uigeninput.h"
#include "uiioobjsel.h"
#include "uimsg.h"
#include "uiodmain.h"
#include "uiscreenshots.h"
#include "uitaskrunner.h"
#include "ioman.h"
#include "ptrman.h"
#include "survinfo.h"

using namespace Attrib;

namespace
{

IOObjContext seisContext( bool is2d )
{
    IOObjContext ctxt = is2d ? SeisTrc2DTranslatorGroup::ioContext()
			     : SeisTrcTranslatorGroup::ioContext();
    // Both uses are for writing: the output selector and the creation of a new entry.
    ctxt.forread_ = false;
    return ctxt;
}

// The descriptions a user made (not stored data, not hidden), in id order.
BufferStringSet outputNames( const DescSet& ds )
{
    // The position in this list is what the attribute field returns, so filling the field and
    // looking up the choice must both go through here.
    BufferStringSet nms;
    for ( int idx=0; idx<ds.size(); idx++ )
    {
	const Desc* d = ds.desc( idx );
	if ( d && !d->isStored() && !d->isHidden() )
	    nms.add( d->userRef() );
    }
    return nms;
}

// The dimension can only be compared after loading, so on false the set may already hold the
// rejected descriptions. Callers use it only after true.
bool readSet( const IOObj& ioobj, bool is2d, DescSet& ds, uiString& err )
{
    if ( !ds.load(ioobj,err) )
	return false;
    if ( ds.is2D() != is2d )
    {
	err = uiString( BufferString("'",ioobj.name(),"' is an attribute set "
			"for ",ds.is2D() ? "2D" : "3D"," data") );
	return false;
    }
    return true;
}

} // namespace


uiAttrVolOut::uiAttrVolOut( uiParent* p, bool is2d )
    : uiDialog(p,uiDialog::Setup(tr("Create Seismic Output"),
		tr(is2d ? "Compute an attribute on 2D lines"
			: "Compute an attribute in a volume"))
		.modal(false))
    , is2d_(is2d)
{
    IOObjContext setctxt = AttribDescSetTranslatorGroup::ioContext();
    setctxt.forread_ = true;
    setfld_ = new uiIOObjSel( this, setctxt, tr(sKeyAttribSet()) );
    mAttachCB( setfld_->selectionDone, uiAttrVolOut::setSelCB );

    attrfld_ = new uiGenInput( this, tr(sKeyAttrib()), StringListInpSpec() );
    attrfld_->setName( sKeyAttrib() );
    attrfld_->attach( alignedBelow, setfld_ );

    outfld_ = new uiSeisSel( this, seisContext(is2d),
		uiSeisSel::Setup(is2d).seltxt(tr(sKeyOutput(is2d))) );
    outfld_->attach( alignedBelow, attrfld_ );
    setOkText( tr("Proceed") );
    // Fills the attribute list for a set the selector may already show; it needs both fields to
    // exist.
    setSelCB( nullptr );
}


uiAttrVolOut::~uiAttrVolOut()
{
    detachAllNotifiers();
}


void uiAttrVolOut::setSelCB( CallBacker* )
{
    // Cleared first, so a missing or unreadable set leaves an empty list instead of the previous
    // set's names. The read error is not shown here; accepting reads the set again and reports it.
    attrnms_.setEmpty();
    DescSet ds( is2d_ );
    uiString err;
    const IOObj* ioobj = setfld_->ioobj( true );
    if ( ioobj && readSet(*ioobj,is2d_,ds,err) )
	attrnms_ = outputNames( ds );
    attrfld_->newSpec( StringListInpSpec(attrnms_), 0 );
}


bool uiAttrVolOut::acceptOK( CallBacker* )
{
    const IOObj* setobj = setfld_->ioobj( true );
    if ( !setobj )
    {
	uiMSG().error( tr("Please select the attribute set") );
	return false;
    }
    DescSet ds( is2d_ );
    uiString err;
    if ( !readSet(*setobj,is2d_,ds,err) )
    {
	uiMSG().error( tr("Cannot read the attribute set"), err );
	return false;
    }
    const BufferStringSet nms = outputNames( ds );
    const int attridx = attrfld_->getIntValue();
    // Also catches a set without user-made attributes, where the list is empty and no position is
    // valid.
    if ( !nms.validIdx(attridx) )
    {
	uiMSG().error( tr("Please select the attribute to output") );
	return false;
    }
    const DescID target = ds.getID( nms.get(attridx).buf() );

    BufferString outnm( outfld_->getInput() );
    outnm.trimBlanks();
    if ( outnm.isEmpty() )
    {
	uiMSG().error( tr("Please enter a name for the output") );
	return false;
    }
    const IOObjContext outctxt = seisContext( is2d_ );
    PtrMan<IOObj> existing = IOM().getLocal( outnm, outctxt.trgroup_ );
    // The check covers every stored description in the set, not just the inputs of the chosen
    // attribute. With stored A and B and an attribute using only A, writing over B is refused too.
    if ( existing )
    {
	// Replacing data the attribute reads would destroy it while read.
	for ( int idx=0; idx<ds.size(); idx++ )
	    if ( ds.desc(idx)->isStored()
	      && ds.desc(idx)->getStoredID() == existing->key() )
	    {
		uiMSG().error( tr("The output cannot be an input of the "
				  "attribute") );
		return false;
	    }
	if ( !uiMSG().askOverwrite(uiString(BufferString("Output data set: ",
		outnm.buf(),"\nalready exists.\nDo you wish to overwrite it?"))) )
	    return false;
    }
    // The clone gives each PtrMan its own object to delete.
    PtrMan<IOObj> out = existing ? existing->clone()
				 : IOM().createEntry( outctxt, outnm );
    if ( !out )
    {
	uiMSG().error( uiString(BufferString("Cannot create the entry '",
				outnm.buf(),"' in the survey")) );
	return false;
    }

    // The set and the output entry are declared before the engine, so they are destroyed after it.
    Engine eng( ds, target );
    eng.setOutput( new SeisOutputSink(*out) );
    eng.setName( BufferString("Computing ",nms.get(attridx).buf()) );
    uiTaskRunner taskr( this, false );
    if ( !taskr.execute(eng) )
    {
	// A new entry without data is not left behind.
	if ( !existing )
	    IOM().removeEntry( out->key() );
	if ( !eng.errMsg().isEmpty() )
	    uiMSG().error( eng.errMsg() );
	else
	    uiMSG().error( tr("The computation was cancelled or did not "
			      "finish") );
	return false;
    }
    return true;
}


// --- the main window's entries ---------------------------------------------

namespace
{

const char* sSeisOut = "Create Seismic Output";
const char* sAttrib = "Attribute";

// Created on the first menu set-up, and deletes itself when the main window goes.
struct VolOutMgr : public CallBacker
{
    VolOutMgr()
    {
	mAttachCB( ODMainWin()->menuMgr().dTectMnuChanged, VolOutMgr::fillMenu );
	mAttachCB( ODMainWin()->objectToBeDeleted(), VolOutMgr::mainWinDelCB );
	mAttachCB( IOM().surveyToBeChanged, VolOutMgr::survChgCB );
	// The notifier only reports later rebuilds, so the menu that is already there is filled at
	// once.
	fillMenu( nullptr );
    }
    // Returns a reference to the pointer, so callers can set and clear the instance through it.
    static VolOutMgr*& inst()
    {
	static VolOutMgr* mgr = nullptr;
	return mgr;
    }
    ~VolOutMgr()
    {
	detachAllNotifiers();
	deleteDlgs();
    }
    void deleteDlgs()
    {
	// Nulling the pointers lets a later request make a new dialog and makes a repeated call
	// harmless.
	delete dlg2d_; dlg2d_ = nullptr;
	delete dlg3d_; dlg3d_ = nullptr;
    }
    // The host's plain "Attribute" entry becomes a submenu in its place.
    void fillMenu( CallBacker* )
    {
	uiMenu* procmnu = ODMainWin()->menuMgr().procMnu();
	uiAction* seisout = procmnu
	    ? procmnu->findAction( uiActionSeparString(sSeisOut) ) : nullptr;
	uiMenu* seisoutmnu = seisout ? seisout->getMenu() : nullptr;
	if ( !seisoutmnu ) return;
	uiAction* host = nullptr;
	for ( int idx=0; idx<seisoutmnu->nrActions(); idx++ )
	{
	    uiAction* act = seisoutmnu->actionAt( idx );
	    if ( BufferString(act->text().getFullString()) == sAttrib )
		{ host = act; break; }
	}
	// Makes repeated calls harmless: the first finds the plain entry and replaces it, the next
	// finds "Attribute" with a submenu and stops.
	if ( host && host->getMenu() ) return;
	auto* mnu = new uiMenu( ODMainWin(), uiString(sAttrib) );
	mnu->insertAction( new uiAction(uiString("2D..."),
				mCB(this,VolOutMgr,open2DCB)) );
	mnu->insertAction( new uiAction(uiString("3D..."),
				mCB(this,VolOutMgr,open3DCB)) );
	// The plain entry marks the place for the submenu, so it is removed only afterwards.
	seisoutmnu->addMenu( mnu, host );
	if ( host ) seisoutmnu->removeAction( host );
    }
    void open2DCB( CallBacker* )	{ open( true ); }
    void open3DCB( CallBacker* )	{ open( false ); }
    void open( bool is2d )
    {
	uiAttrVolOut* dlg = get( is2d, true );
	if ( !dlg ) return;
	// The dialog is kept between uses, so its selectors are refreshed for entries added or removed
	// since.
	dlg->setFld()->updateInput();
	dlg->outputFld()->updateInput();
	dlg->show();
	dlg->raise();
    }
    uiAttrVolOut* get( bool is2d, bool create )
    {
	// A reference to the member, so that a new dialog is stored in it.
	uiAttrVolOut*& dlg = is2d ? dlg2d_ : dlg3d_;
	// Own windows, as the attribute set editors.
	if ( !dlg && create )
	    dlg = new uiAttrVolOut( nullptr, is2d );
	return dlg;
    }
    // The choices belong to the survey left.
    void survChgCB( CallBacker* )	{ deleteDlgs(); }
    // A new main window gets the entries again from initMainWinMenu.
    void mainWinDelCB( CallBacker* )
    {
	// Cleared before the deletion, so that no later call finds the deleted manager. No member may
	// be used after it.
	inst() = nullptr;
	delete this;
    }

    uiAttrVolOut* dlg2d_ = nullptr;
    uiAttrVolOut* dlg3d_ = nullptr;
};

VolOutMgr*& volOutMgr()	{ return VolOutMgr::inst(); }

} // namespace


void uiAttrVolOut::initMainWinMenu()
{
    // An existing manager is kept, and without a main window none is made.
    if ( !volOutMgr() && ODMainWin() )
	volOutMgr() = new VolOutMgr;
    uiScreenshots::add( "attribute_output", []( uiParent* p )
    { return (uiBaseObject*)new uiAttrVolOut( p, !SI().has3D() ); } );
    uiScreenshots::add( "attribute_output_2d", []( uiParent* p )
    {
	return SI().has2D() ? (uiBaseObject*)new uiAttrVolOut( p, true )
			    : uiScreenshots::notHere();
    } );
}


uiAttrVolOut* uiAttrVolOut::mainWinDialog( bool is2d, bool create )
{
    // Without a manager, asking with create off returns null and sets nothing up. With create on,
    // the result is still null when there is no main window.
    if ( !volOutMgr() )
    {
	if ( !create ) return nullptr;
	initMainWinMenu();
    }
    return volOutMgr() ? volOutMgr()->get( is2d, create ) : nullptr;
}


void uiAttrVolOut::deleteMainWinDialogs()
{
    if ( volOutMgr() ) volOutMgr()->deleteDlgs();
}
