/*
 * Lists 2D lines and translates between positions in the list and the lines' names or geometry
 * ids. Names and ids are kept in two parallel lists in the order given to the filter, so one
 * position serves all three. Both constructors call init before setInput, which needs the filter
 * that init makes. With a multiple choice, the choice storage signals when it has read a choice or
 * is about to store one, and the handlers turn its keys into ids and back.
 */
#include "uiseis2dlineselgrp.h"
#include "uilistbox.h"
#include "uimainwin.h"
#include "uiscreenshots.h"
#include "errmsg.h"
#include "ioobj.h"
#include "seisioobjinfo.h"

namespace OrvLib
{

uiSeis2DLineSelGrp::uiSeis2DLineSelGrp( uiParent* p, OD::ChoiceMode cm )
    : uiGroup(p,"Linechooser")
    , selectionChanged(this)
{
    init( cm );
    BufferStringSet nms;
    TypeSet<Pos::GeomID> ids;
    SeisIOObjInfo::getLinesWithData( nms, ids );
    setInput( nms, ids );
}


uiSeis2DLineSelGrp::uiSeis2DLineSelGrp( uiParent* p, OD::ChoiceMode cm,
					const BufferStringSet& nms,
					const TypeSet<Pos::GeomID>& ids )
    : uiGroup(p,"Line chooser")
    , selectionChanged(this)
{
    init( cm );
    setInput( nms, ids );
}


void uiSeis2DLineSelGrp::init( OD::ChoiceMode cm )
{
    // The list is made first because the filter and the choice storage are both built on it.
    lb_ = new uiListBox( this, uiListBox::Setup(cm,tr("Lines")), "Line(s)" );
    lb_->setHSzPol( uiObject::WideVar );
    filter_ = new uiListBoxFilter( *lb_ );
    setHAlignObj( lb_ );
    mAttachCB( lb_->selectionChanged, uiSeis2DLineSelGrp::selChgCB );
    if ( OD::isMultiChoice(cm) )
    {
	lbchoiceio_ = new uiListBoxChoiceIO( *lb_, sKeyChoiceType() );
	mAttachCB( lbchoiceio_->readDone, uiSeis2DLineSelGrp::readChoiceDone );
	mAttachCB( lbchoiceio_->storeRequested,
		   uiSeis2DLineSelGrp::writeChoiceReq );
    }
}


uiSeis2DLineSelGrp::~uiSeis2DLineSelGrp()
{
    // The callbacks are detached before the helpers are deleted, so nothing can call into this
    // object while it is being taken down.
    detachAllNotifiers();
    // Both hold on to the list, which goes with the children.
    delete lbchoiceio_;
    delete filter_;
}


void uiSeis2DLineSelGrp::setInput( const BufferStringSet& nms,
				   const TypeSet<Pos::GeomID>& ids )
{
    names_.setEmpty();
    geomids_.setEmpty();
    filter_->setItems( names_ );

    // A copy, so that surplus names can be cut without changing the caller's list. With five names
    // and three ids the last two names go; surplus ids need no cutting, as the loops below run
    // over the names.
    BufferStringSet usenms( nms );
    if ( nms.size() != ids.size() )
    {
	ErrMsg( "uiSeis2DLineSelGrp::setInput - names and geometry ids differ "
		"in number" );
	while ( usenms.size() > ids.size() )
	    usenms.removeSingle( usenms.size()-1 );
    }

    // The sort yields positions rather than moving the names, so that the ids can follow. Names B,
    // A with ids 12, 11 give the order 1, 0 and so A, B with 11, 12. If the number of positions
    // does not match, the given order is kept.
    const std::vector<int> order = usenms.getSortIndexes( false, true );
    if ( int(order.size()) == usenms.size() )
	for ( int idx : order )
	    { names_.add( usenms.get(idx) ); geomids_.add( ids[idx] ); }
    else
	for ( int idx=0; idx<usenms.size(); idx++ )
	    { names_.add( usenms.get(idx) ); geomids_.add( ids[idx] ); }

    filter_->setItems( names_ );
}


void uiSeis2DLineSelGrp::getChosen( TypeSet<Pos::GeomID>& ids ) const
{
    ids.setEmpty();
    TypeSet<int> idxs;
    // The filter reports positions in the full list, not in the rows left visible, so they index
    // geomids_ directly.
    filter_->getChosen( idxs );
    for ( int idx : idxs )
	if ( geomids_.validIdx(idx) )
	    ids.add( geomids_[idx] );
}


void uiSeis2DLineSelGrp::getChosen( BufferStringSet& nms ) const
{
    nms.setEmpty();
    TypeSet<int> idxs;
    filter_->getChosen( idxs );
    for ( int idx : idxs )
	if ( names_.validIdx(idx) )
	    nms.add( names_.get(idx) );
}


void uiSeis2DLineSelGrp::setChosen( const TypeSet<Pos::GeomID>& ids )
{
    filter_->setFilter( "" );
    TypeSet<int> idxs;
    for ( int idx=0; idx<geomids_.size(); idx++ )
	if ( ids.isPresent(geomids_[idx]) )
	    idxs.add( idx );
    // This replaces the earlier choice. Ids that are not listed have no effect, and with none
    // listed every line ends up unchosen.
    filter_->setChosen( idxs );
}


void uiSeis2DLineSelGrp::setChosen( const BufferStringSet& nms )
{
    filter_->setFilter( "" );
    TypeSet<int> idxs;
    for ( int idx=0; idx<names_.size(); idx++ )
	if ( nms.isPresent(names_.get(idx)) )
	    idxs.add( idx );
    filter_->setChosen( idxs );
}


int uiSeis2DLineSelGrp::nrChosen() const
{
    return filter_->nrChosen();
}


void uiSeis2DLineSelGrp::chooseAll( bool yn )
{
    if ( yn )
    {
	// The list box can choose only the lines it holds, so the filter is cleared to bring back the
	// hidden ones. Unchoosing goes through the filter, which knows the hidden lines too.
	filter_->setFilter( "" );
	lb_->chooseAll( true );
    }
    else
	filter_->setChosen( TypeSet<int>() );
}


void uiSeis2DLineSelGrp::clear()
{
    names_.setEmpty();
    geomids_.setEmpty();
    filter_->setItems( names_ );
}


void uiSeis2DLineSelGrp::selChgCB( CallBacker* )
{
    selectionChanged.trigger();
}


void uiSeis2DLineSelGrp::readChoiceDone( CallBacker* )
{
    if ( !lbchoiceio_ )
	return;

    TypeSet<Pos::GeomID> ids;
    const BufferStringSet& keys = lbchoiceio_->keys();
    for ( int idx=0; idx<keys.size(); idx++ )
    {
	MultiID key;
	if ( key.fromString(keys.get(idx)) )
	    ids.add( Pos::GeomID(key.objectID()) );
    }
    // A choice stored by name was applied by the storage itself.
    if ( ids.isEmpty() && !keys.isEmpty() )
	return;

    // Also reached when no keys were stored at all, which unchooses every line.
    setChosen( ids );
}


void uiSeis2DLineSelGrp::writeChoiceReq( CallBacker* )
{
    if ( !lbchoiceio_ )
	return;

    // A reference to the storage's own list, which is filled in place. It is emptied before the
    // size check, so a mismatch leaves no keys behind.
    BufferStringSet& keys = lbchoiceio_->keys();
    keys.setEmpty();
    // The keys follow the full list's items position by position.
    if ( filter_->allItems().size() != geomids_.size() )
    {
	pErrMsg( "uiSeis2DLineSelGrp::writeChoiceReq - Huh" );
	return;
    }

    const int geomdirid = IOObjContext::getStdDirData( IOObjContext::Geom )->id_;
    // Every listed line gets a key, whether chosen or not.
    for ( int idx=0; idx<geomids_.size(); idx++ )
	keys.add( MultiID(geomdirid,geomids_[idx].asInt()).toString() );
}

} // namespace OrvLib


// For od_main --screenshot: the survey's lines with two chosen.
static const bool screenshotadded_ = []
{
    uiScreenshots::add( "orvlib_line_chooser", []( uiParent* p )
    {
	auto* dlg = new uiDialog( p, uiDialog::Setup(
		uiString("Line chooser"),uiString("2D lines with data")) );
	auto* grp = new OrvLib::uiSeis2DLineSelGrp( dlg, OD::ChooseZeroOrMore );
	TypeSet<Pos::GeomID> ids;
	// Takes every second line: positions 0 and 2 of a list of four.
	for ( int idx=0; idx<grp->geomIDs().size(); idx+=2 )
	    ids.add( grp->geomIDs()[idx] );
	grp->setChosen( ids );
	return static_cast<uiBaseObject*>( dlg );
    } );
    return true;
}();
