/*
 * Shows a sorted list of texts behind a filter and keeps the choice in terms of the full list.
 * names_ and the filter's items are set together in the same order, which lets the indexes from
 * the filter be used directly in names_. Changes in the list box are passed on through
 * selectionChanged.
 */
#include "uibufferstringsetselgrp.h"
#include "uilistbox.h"
#include "uimainwin.h"
#include "uiscreenshots.h"

namespace OrvLib
{

uiBufferStringSetSelGrp::uiBufferStringSetSelGrp( uiParent* p,
						  OD::ChoiceMode cm )
    : uiGroup(p,"String chooser")
    , selectionChanged(this)
{
    init( cm );
}


uiBufferStringSetSelGrp::uiBufferStringSetSelGrp( uiParent* p,
				OD::ChoiceMode cm, const BufferStringSet& nms )
    : uiGroup(p,"String chooser")
    , selectionChanged(this)
{
    init( cm );
    setInput( nms );
}


void uiBufferStringSetSelGrp::init( OD::ChoiceMode cm )
{
    lb_ = new uiListBox( this, uiListBox::Setup(cm,tr("Strings")),
			 "String(s)" );
    lb_->setHSzPol( uiObject::WideVar );
    filter_ = new uiListBoxFilter( *lb_ );
    setHAlignObj( lb_ );
    mAttachCB( lb_->selectionChanged, uiBufferStringSetSelGrp::selChgCB );
    // No keys given: the storage keeps the chosen texts.
    if ( OD::isMultiChoice(cm) )
	lbchoiceio_ = new uiListBoxChoiceIO( *lb_, sKeyChoiceType() );
}


uiBufferStringSetSelGrp::~uiBufferStringSetSelGrp()
{
    detachAllNotifiers();
    // The storage and the filter were both built on lb_ and are deleted here explicitly; callbacks
    // are detached before that.
    delete lbchoiceio_;
    delete filter_;
}


void uiBufferStringSetSelGrp::setInput( const BufferStringSet& nms )
{
    names_.setEmpty();
    filter_->setItems( names_ );
    const std::vector<int> order = nms.getSortIndexes( false, true );
    // If sorting does not give one index per name, the names are kept in their given order rather
    // than partly lost.
    if ( int(order.size()) == nms.size() )
	for ( int idx : order )
	    names_.add( nms.get(idx) );
    else
	names_ = nms;
    filter_->setItems( names_ );
}


void uiBufferStringSetSelGrp::getChosen( BufferStringSet& nms ) const
{
    nms.setEmpty();
    TypeSet<int> idxs;
    // These are indexes in the full list, not visible rows, so texts hidden by the filter are
    // included.
    filter_->getChosen( idxs );
    for ( int idx : idxs )
	if ( names_.validIdx(idx) )
	    nms.add( names_.get(idx) );
}


void uiBufferStringSetSelGrp::setChosen( const BufferStringSet& nms )
{
    filter_->setFilter( "" );
    TypeSet<int> idxs;
    // Every equal text is chosen: with L1, L2, L2 listed, asking for L2 gives indexes 1 and 2.
    // Texts not listed are ignored.
    for ( int idx=0; idx<names_.size(); idx++ )
	if ( nms.isPresent(names_.get(idx)) )
	    idxs.add( idx );
    filter_->setChosen( idxs );
}


int uiBufferStringSetSelGrp::nrChosen() const
{
    return filter_->nrChosen();
}


void uiBufferStringSetSelGrp::chooseAll( bool yn )
{
    if ( yn )
    {
	// The list box knows just the rows it shows, so the filter must be cleared before all are
	// chosen. Unchoosing goes through the filter instead, which also reaches hidden rows and
	// leaves the filter text alone.
	filter_->setFilter( "" );
	lb_->chooseAll( true );
    }
    else
	filter_->setChosen( TypeSet<int>() );
}


void uiBufferStringSetSelGrp::clear()
{
    names_.setEmpty();
    filter_->setItems( names_ );
}


void uiBufferStringSetSelGrp::selChgCB( CallBacker* )
{
    selectionChanged.trigger();
}

} // namespace OrvLib


// For od_main --screenshot: reference lines of a tie table.
static const bool screenshotadded_ = []
{
    uiScreenshots::add( "orvlib_string_chooser", []( uiParent* p )
    {
	auto* dlg = new uiDialog( p, uiDialog::Setup(
		uiString("String chooser"),uiString("Reference Line(s)")) );
	auto* grp = new OrvLib::uiBufferStringSetSelGrp( dlg,
		OD::ChooseZeroOrMore,
		BufferStringSet({"Line D","Line A","Line C","3D_Seismic","Line B"}) );
	grp->setChosen( BufferStringSet({"Line A","3D_Seismic"}) );
	return static_cast<uiBaseObject*>( dlg );
    } );
    return true;
}();
