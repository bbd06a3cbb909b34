// For od_main --screenshot: every window and dialog of the workbench on the
// current survey, filled as a user fills them. The ties are those of an
// estimation with the estimation dialog's defaults on every line and the 3D
// volume, the corrections those the calculation dialog solves from them
// against the 3D volume; the file fields name the files od_batch mistie
// writes into the survey's Misc folder.

#include "uicorrcalcdlg.h"
#include "uicorrviewer.h"
#include "uifilterestdlg.h"
#include "uilinegapanalysismainwin.h"
#include "uilinegapcorrhordlg.h"
#include "uilinegapcorrmainwin.h"
#include "uilinegapestimatemainwin.h"
#include "uimergecordlg.h"
#include "uimistiecorrtable.h"
#include "mistiecorrectiondata.h"
#include "mistiedata.h"

#include "uibufferstringsetselgrp.h"
#include "uihorinputgrp.h"
#include "uiseis2dlineselgrp.h"

#include "filepath.h"
#include "ioman.h"
#include "survinfo.h"
#include "uibutton.h"
#include "uifileinput.h"
#include "uigeninput.h"
#include "uiioobjsel.h"
#include "uiscreenshots.h"

namespace
{

// The estimation dialog as the shots show it. False when the survey lacks
// what an estimation needs (it would only show a refusal).
bool fillEstimation( uiLineGapEstimateMainWin& dlg )
{
    uiLineGapEstimateBySeismic* grp = dlg.seismicGroup();
    if ( !grp || !grp->lineSel() || !grp->input2DFld()
      || !grp->input2DFld()->ioobj(true) )
	return false;
    grp->lineSel()->chooseAll( true );
    uiCheckBox* inc3d = grp->include3DBox();
    if ( inc3d )
	inc3d->setChecked( grp->input3DFld() && grp->input3DFld()->ioobj(true) );
    return !grp->lineSel()->geomIDs().isEmpty();
}

// The 3D volume's tie name, or else the first line: od_batch mistie's
// reference.
BufferStringSet referenceLines( const MistieData& ties )
{
    BufferStringSet lines;
    ties.getAllLines( lines );
    for ( const auto& ln : lines )
	if ( ln.startsWith("3D_") )
	    return BufferStringSet( { ln.buf() } );
    return lines.isEmpty() ? lines : BufferStringSet( { lines.get(0).buf() } );
}

void fillCalculation( uiCorrCalcDlg& dlg, const MistieData& ties )
{
    dlg.refLineSel()->setChosen( referenceLines(ties) );
}

// Made once per survey; the dialogs shown refer to it while they live.
struct DemoData
{
    BufferString		survey_;
    MistieData			ties_;
    MistieCorrectionData	corrections_;
    MistieCorrectionData	calcresult_;	// the calculation dialog's
};

DemoData& demoData( uiParent* p )
{
    static DemoData dd;
    if ( dd.survey_ == IOM().surveyDir() )
	return dd;
    dd.survey_ = IOM().surveyDir();
    dd.ties_.erase();
    dd.corrections_.erase();
    uiLineGapEstimateMainWin est( p );
    if ( fillEstimation(est) && est.acceptOK(nullptr) )
	dd.ties_ = est.misties();
    bool anytie = false;
    for ( int idx=0; idx<dd.ties_.size() && !anytie; idx++ )
	anytie = uiCorrCalcDlg::qualifies( dd.ties_, idx, 0.f );
    if ( anytie )
    {
	uiCorrCalcDlg calc( p, dd.ties_, 0.f, dd.corrections_ );
	fillCalculation( calc, dd.ties_ );
	calc.acceptOK( nullptr );
    }
    return dd;
}

BufferString miscFile( const char* ext )
{
    return FilePath( MistieCorrTable::miscDir().buf(),
		     BufferString("misties.",ext).buf() ).fullPath();
}

uiLineGapCorrHorDlg* horizonDialog( uiParent* p, bool is2d )
{
    auto* dlg = new uiLineGapCorrHorDlg( p, is2d );
    dlg->correctionFileFld()->setFileName(
			miscFile(MistieCorrectionData::extStr()) );
    OrvLib::uiHorInputGrp* inp = dlg->horInput();
    uiIOObjSel* horfld = dlg->is2D() ? inp->hor2DFld() : inp->hor3DFld();
    if ( dlg->is2D() && inp->lineSel() )
	inp->lineSel()->chooseAll( true );
    if ( horfld && horfld->ioobj(true) )
	dlg->outputFld()->getObjSel()->setInputText(
		BufferString(horfld->ioobj(true)->name()," corrected") );
    return dlg;
}

template <class T>
uiBaseObject* asShot( T* obj )	{ return static_cast<uiBaseObject*>( obj ); }

const bool screenshotsadded_ = []
{
    uiScreenshots::add( "mistie_estimation_dialog", []( uiParent* p )
    {
	auto* dlg = new uiLineGapEstimateMainWin( p );
	fillEstimation( *dlg );
	return asShot( dlg );
    } );
    uiScreenshots::add( "mistie_estimation_dialog_horizon", []( uiParent* p )
    {
	auto* dlg = new uiLineGapEstimateMainWin( p );
	if ( dlg->choiceFld() )
	    dlg->choiceFld()->setValue( false );
	return asShot( dlg );
    } );
    uiScreenshots::add( "mistie_analysis_window", []( uiParent* p )
    {
	auto* win = new uiLineGapAnalysisMainWin( p );
	win->setNewMisties( demoData(p).ties_ );
	return asShot( win );
    } );
    uiScreenshots::add( "mistie_filter_dialog", []( uiParent* p )
    { return asShot( new uiFilterEstDlg(p,0.5f) ); } );
    uiScreenshots::add( "mistie_merge_dialog", []( uiParent* p )
    {
	auto* dlg = new uiMergeEstDlg( p );
	dlg->fileField()->setFileName( miscFile(MistieData::extStr()) );
	return asShot( dlg );
    } );
    uiScreenshots::add( "mistie_corrections_calculation", []( uiParent* p )
    {
	DemoData& dd = demoData( p );
	auto* dlg = new uiCorrCalcDlg( p, dd.ties_, 0.f, dd.calcresult_ );
	fillCalculation( *dlg, dd.ties_ );
	return asShot( dlg );
    } );
    uiScreenshots::add( "mistie_correction_viewer", []( uiParent* p )
    { return asShot( new uiCorrViewer(p,demoData(p).corrections_) ); } );
    uiScreenshots::add( "mistie_correction_editor", []( uiParent* p )
    {
	auto* win = new uiLineGapCorrMainWin( p );
	win->setCorrections( demoData(p).corrections_ );
	return asShot( win );
    } );
    uiScreenshots::add( "mistie_correction_merge", []( uiParent* p )
    {
	auto* dlg = new uiMergeCorDlg( p );
	dlg->fileField()->setFileName(
			miscFile(MistieCorrectionData::extStr()) );
	return asShot( dlg );
    } );
    uiScreenshots::add( "mistie_horizon_correction_2d", []( uiParent* p )
    { return asShot( horizonDialog(p,true) ); } );
    uiScreenshots::add( "mistie_horizon_correction_3d", []( uiParent* p )
    { return asShot( horizonDialog(p,false) ); } );
    return true;
}();

} // namespace
