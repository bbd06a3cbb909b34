/*
 * Combines a choice of 2D lines with an optional 3D sub-area, building each part only if the
 * survey can supply it. Parts that are not built stay null, so the getters test the pointers and
 * answer with an empty set, an empty sampling or zero. The check box both greys the area fields
 * and decides whether their envelope is handed out.
 */
#include "ui2d3ddataselgrp.h"
#include "uiseis2dlineselgrp.h"
#include "uibutton.h"
#include "uimainwin.h"
#include "uipossubsel.h"
#include "uiscreenshots.h"
#include "seisioobjinfo.h"
#include "survinfo.h"

namespace OrvLib
{

ui2D3DDataSelGrp::ui2D3DDataSelGrp( uiParent* p )
    : uiDlgGroup(p,tr("Input Data"))
{
    if ( SI().has2D() )
    {
	BufferStringSet nms;
	TypeSet<Pos::GeomID> ids;
	// The names and ids are fetched just to learn whether any line holds data; without one the
	// line chooser is left out, even in a survey with 2D.
	SeisIOObjInfo::getLinesWithData( nms, ids );
	if ( !nms.isEmpty() )
	    linesel_ = new uiSeis2DLineSelGrp( this, OD::ChooseZeroOrMore );
    }

    if ( SI().has3D() )
    {
	inc3dfld_ = new uiCheckBox( this, tr("Include 3D survey area") );
	inc3dfld_->setChecked( true );
	if ( linesel_ )
	    inc3dfld_->attach( alignedBelow, linesel_ );
	mAttachCB( inc3dfld_->activated, ui2D3DDataSelGrp::include3DCB );
	subsel_ = new uiPosSubSel( this, uiPosSubSel::Setup(false,false)
		.seltxt(uiString("Area subselection")).choicetype(2) );
	subsel_->attach( alignedBelow, inc3dfld_ );
    }

    if ( linesel_ )
	setHAlignObj( linesel_ );
    else if ( subsel_ )
	setHAlignObj( subsel_ );
    // Sets the initial sensitivity of the area fields from the check box once the group has been
    // built.
    mAttachCB( postFinalise(), ui2D3DDataSelGrp::initGrp );
}


ui2D3DDataSelGrp::~ui2D3DDataSelGrp()
{
    detachAllNotifiers();
}


void ui2D3DDataSelGrp::get2DGeomIDs( TypeSet<Pos::GeomID>& ids ) const
{
    ids.setEmpty();
    if ( linesel_ )
	linesel_->getChosen( ids );
}


void ui2D3DDataSelGrp::get3Dsel( TrcKeyZSampling& tkzs ) const
{
    // The caller's old contents are reset first, so an unchecked box cannot leave an earlier area
    // in place.
    tkzs.init( false );
    if ( subsel_ && inc3dfld_ && inc3dfld_->isChecked() )
	tkzs = subsel_->envelope();
}


int ui2D3DDataSelGrp::num2DLinesChosen() const
{
    return linesel_ ? linesel_->nrChosen() : 0;
}


void ui2D3DDataSelGrp::include3DCB( CallBacker* )
{
    if ( inc3dfld_ && subsel_ )
	subsel_->setSensitive( inc3dfld_->isChecked() );
}


void ui2D3DDataSelGrp::initGrp( CallBacker* )
{
    include3DCB( nullptr );
}

} // namespace OrvLib


// For od_main --screenshot: the survey's lines, one chosen, and its area.
static const bool screenshotadded_ = []
{
    uiScreenshots::add( "orvlib_2d3d_data_selection_group", []( uiParent* p )
    {
	auto* dlg = new uiDialog( p, uiDialog::Setup(
		uiString("2D/3D data selection group"),
		uiString("Navigation Data Selection")) );
	auto* grp = new OrvLib::ui2D3DDataSelGrp( dlg );
	if ( OrvLib::uiSeis2DLineSelGrp* ls = grp->lineSel() )
	    if ( !ls->geomIDs().isEmpty() )
		ls->setChosen( TypeSet<Pos::GeomID>(1,ls->geomIDs().first()) );
	return static_cast<uiBaseObject*>( dlg );
    } );
    return true;
}();
