/*
 * Keeps a choice of stored polygons as two parallel lists, names and ids, and shows it as a line
 * of text with buttons to select and clear. The choice changes through the dialog,
 * setSelectedPolygons or setEmpty. Each updates both lists first, then the summary, and triggers
 * selectionChanged last, so a listener finds the new choice complete.
 */
#include "uipolygonparsel.h"
#include "uibutton.h"
#include "uiioobjsel.h"
#include "uilineedit.h"
#include "uiscreenshots.h"
#include "ioman.h"
#include "ptrman.h"

namespace OrvLib
{

uiPolygonParSel::uiPolygonParSel( uiParent* p, const uiString& lbl,
				  bool multi )
    : uiCompoundParSel(p,lbl,uiCompoundParSel::Select)
    , selectionChanged(this)
    , multi_(multi)
{
    mAttachCB( butPush, uiPolygonParSel::doDlg );
    clearbut_ = new uiPushButton( this, uiStrings::sClear(),
			mCB(this,uiPolygonParSel,clearPush), true );
    clearbut_->attach( rightOf, selbut_ );
    txtfld_->setHSzPol( uiObject::Wide );
    // The view does not widen by size policy: room for a few names.
    txtfld_->setPrefWidthInChar( 45 );
    setHAlignObj( txtfld_ );
    updateSummary();
}


uiPolygonParSel::~uiPolygonParSel()
{
    detachAllNotifiers();
}


BufferString uiPolygonParSel::getSummary() const
{
    if ( names_.isEmpty() )
	return BufferString( " - " );

    BufferString summ;
    // The last name is closed by a full stop instead of a comma, so a single name "A" reads "A.".
    for ( int idx=0; idx<names_.size(); idx++ )
	summ.add( names_.get(idx) )
	    .add( idx == names_.size()-1 ? "." : ", " );
    return summ;
}


void uiPolygonParSel::setSelectedPolygons( const TypeSet<MultiID>& ids )
{
    ids_.setEmpty();
    names_.setEmpty();
    for ( const MultiID& key : ids )
    {
	// The PtrMan deletes the looked-up object at the end of each round. A key without an object is
	// skipped before either list grows, which keeps names_ and ids_ in step.
	PtrMan<IOObj> ioobj = IOM().get( key );
	if ( !ioobj )
	    continue;
	names_.add( ioobj->name() );
	ids_.add( key );
    }
    updateSummary();
    selectionChanged.trigger();
}


void uiPolygonParSel::setEmpty()
{
    ids_.setEmpty();
    names_.setEmpty();
    updateSummary();
    selectionChanged.trigger();
}


void uiPolygonParSel::clearPush( CallBacker* )
{
    setEmpty();
}


void uiPolygonParSel::hideClearButton( bool yn )
{
    clearbut_->display( !yn );
}


void uiPolygonParSel::doDlg( CallBacker* )
{
    CtxtIOObj ctio( PickSetTranslatorGroup::ioContext() );
    // Polygons are stored in the pick set group, so this requirement keeps other pick sets out of
    // the dialog.
    ctio.ctxt_.toselect_.require_.set( "Type", "Polygon" );
    uiIOObjSelDlg dlg( this, uiIOObjSelDlg::Setup(tr("Select Polygons"))
			     .multiple(multi_), ctio );
    dlg.selGrp()->setChosen( names_ );
    // Cancelling returns before the lists are emptied: the old choice stays and no one is
    // notified.
    if ( !dlg.go() )
	return;

    names_.setEmpty();
    ids_.setEmpty();
    BufferStringSet chosen;
    dlg.getChosen( chosen );
    // Names and ids come from separate calls; stopping at the shorter of the two keeps the lists
    // parallel.
    for ( int idx=0; idx<chosen.size() && idx<dlg.nrChosen(); idx++ )
    {
	names_.add( chosen.get(idx) );
	ids_.add( dlg.chosenID(idx) );
    }
    updateSummary();
    selectionChanged.trigger();
}

} // namespace OrvLib


// For od_main --screenshot: the survey's first two polygons chosen.
static const bool screenshotadded_ = []
{
    uiScreenshots::add( "orvlib_polygon_selector", []( uiParent* p )
    {
	auto* dlg = new uiDialog( p, uiDialog::Setup(
		uiString("Polygon selector"),uiString("Stored polygons")) );
	auto* multi = new OrvLib::uiPolygonParSel( dlg,
				uiString("Fault Polygons"), true );
	IOObjContext ctxt( PickSetTranslatorGroup::ioContext() );
	ctxt.toselect_.require_.set( "Type", "Polygon" );
	ObjectSet<IOObj> objs;
	IOM().getEntries( ctxt, objs );
	TypeSet<MultiID> ids;
	for ( const IOObj* obj : objs )
	    if ( ids.size() < 2 )
		ids.add( obj->key() );
	// The objects can go now, as only their keys are used from here on.
	deepErase( objs );
	multi->setSelectedPolygons( ids );
	auto* single = new OrvLib::uiPolygonParSel( dlg,
				uiString("Cropping Polygon"), false );
	single->attach( uiBaseObject::alignedBelow, multi );
	return static_cast<uiBaseObject*>( dlg );
    } );
    return true;
}();
