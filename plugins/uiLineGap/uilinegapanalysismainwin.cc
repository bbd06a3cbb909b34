#include "uilinegapanalysismainwin.h"

#include "mistiedashboard.h"
#include "uicorrcalcdlg.h"
#include "uicorrviewer.h"
#include "uifilterestdlg.h"
#include "uilinegapestimatemainwin.h"
#include "uimergeestdlg.h"

#include "errmsg.h"
#include "filepath.h"
#include "helpprovider.h"
#include "ioman.h"
#include "survinfo.h"
#include "uiaction.h"
#include "uifiledlg.h"
#include "uimsg.h"
#include "uitable.h"

namespace
{

uiString calcText()	{ return uiString( "Calculate Corrections" ); }
uiString xplotText()	{ return uiString( "Crossplot Mistie Data" ); }
uiString helpText()	{ return uiString( "Help" ); }
uiString filterText()	{ return uiStrings::sFilter( 1 ); }

using Win = uiLineGapAnalysisMainWin;
const Win::ToolEntry sToolEntries[] =
{
    { "new",		uiStrings::sNew,	&Win::newCB },
    { "open",		uiStrings::sOpen,	&Win::openCB },
    { "save",		uiStrings::sSave,	&Win::saveCB },
    { "saveas",		uiStrings::sSaveAs,	&Win::saveAsCB },
    { nullptr,		nullptr,		nullptr },
    { "plus",		uiStrings::sMerge,	&Win::mergeCB },
    { "minus",		filterText,		&Win::filterCB },
    { nullptr,		nullptr,		nullptr },
    { "attributes",	calcText,		&Win::calculateCB },
    { "xplot",		xplotText,		&Win::dashboardCB },
    { nullptr,		nullptr,		nullptr },
    { "contexthelp",	helpText,		&Win::helpCB },
};

const char* sColumnLabels[] = { "LineA", "LineB", "TrcA", "TrcB", nullptr };

BufferString miscDir()
{
    return FilePath( IOM().surveyDir().buf(), MistieData::defDirStr() )
		.fullPath();
}

} // namespace


const Win::ToolEntry* uiLineGapAnalysisMainWin::toolEntries( int& nr )
{
    nr = int( sizeof(sToolEntries) / sizeof(sToolEntries[0]) );
    return sToolEntries;
}


uiLineGapAnalysisMainWin::uiLineGapAnalysisMainWin( uiParent* p )
    : uiDialog(p,uiDialog::Setup(tr("Mistie Analysis"),uiString(),
				 HelpKey("dax","mistie"))
			.modal(false).ctrlstyle(uiDialog::CloseOnly))
    , minquality_(mUdf(float))
{
    toolbar_ = new uiToolBar( this, tr("Mistie Analysis Viewer"),
			      uiToolBar::Top );
    int nrentries = 0;
    const ToolEntry* entries = toolEntries( nrentries );
    fillLineGapToolBar( *toolbar_, *this, entries, nrentries );

    table_ = new uiTable( this, uiTable::Setup(10,10), sKeyMistieTable() );
    BufferStringSet lbls;
    for ( int idx=0; sColumnLabels[idx]; idx++ )
	lbls.add( sColumnLabels[idx] );
    lbls.add( uiStrings::sX().getFullString() );
    lbls.add( uiStrings::sY().getFullString() );
    lbls.add( BufferString("Z Mistie\n",SI().zDomain().unitStr(true)) );
    lbls.add( "Phase\nRotation (deg)" );
    lbls.add( "Amplitude\nScalar" );
    lbls.add( "Quality" );
    table_->setColumnLabels( lbls );
    table_->showGrid( true );
    table_->setLeftHeaderHidden( true );
    // Every column of the demo's ties, and room for the whole tool bar.
    table_->setPrefWidthInChar( 116 );
    table_->setPrefHeightInRows( 10 );
    table_->setTableReadOnly( true );
    table_->setColumnResizeMode( uiTable::ResizeToContents );

    mAttachCB( windowClosed, uiLineGapAnalysisMainWin::closeCB );
}


uiLineGapAnalysisMainWin::~uiLineGapAnalysisMainWin()
{
    detachAllNotifiers();
}


bool uiLineGapAnalysisMainWin::isShown( int idx ) const
{
    return mIsUdf(minquality_) || !(misties_.getQuality(idx) < minquality_);
}


void uiLineGapAnalysisMainWin::fillTable()
{
    table_->clearTable();
    table_->setNrRows( misties_.size() );
    int row = 0;
    for ( int idx=0; idx<misties_.size(); idx++ )
    {
	if ( !isShown(idx) )
	    continue;
	BufferString linea, lineb;
	int trca, trcb;
	Coord pos;
	float z, phase, amp, quality;
	misties_.get( idx, linea, trca, lineb, trcb, pos, z, phase, amp,
		      quality );
	table_->setText( RowCol(row,0), linea );
	table_->setText( RowCol(row,1), lineb );
	table_->setValue( RowCol(row,2), trca );
	table_->setValue( RowCol(row,3), trcb );
	table_->setValue( RowCol(row,4), pos.x, 1 );
	table_->setValue( RowCol(row,5), pos.y, 1 );
	table_->setValue( RowCol(row,6), z, 2 );
	table_->setValue( RowCol(row,7), phase, 2 );
	table_->setValue( RowCol(row,8), amp, 2 );
	table_->setValue( RowCol(row,9), quality, 3 );
	row++;
    }
    table_->setPrefHeightInRows( 50 );
}


// Asks while there are ties made or merged since the last Open or Save.
void uiLineGapAnalysisMainWin::askSave()
{
    if ( !modified_ || misties_.size() < 1 )
	return;
    const int res = uiMSG().askSave(
	tr("The latest misties have not been saved.\n"
	   "Do you want to save them?"), false );
    if ( res == 1 )
	saveCB( nullptr );
}


BufferString uiLineGapAnalysisMainWin::askSaveFileName()
{
    uiFileDialog dlg( this, false, nullptr, MistieData::filtStr(),
		      tr("Save Misties") );
    dlg.setDirectory( miscDir() );
    dlg.setDefaultExtension( MistieData::extStr() );
    if ( !dlg.go() )
	return BufferString();
    return dlg.fileName();
}


bool uiLineGapAnalysisMainWin::writeFile()
{
    if ( filename_.isEmpty() || !misties_.write(filename_) )
    {
	ErrMsg( "uiLineGapAnalysisMainWin::saveCB - error saving misties to "
		"file" );
	return false;
    }
    modified_ = false;
    return true;
}


void uiLineGapAnalysisMainWin::newCB( CallBacker* )
{
    askSave();
    closeViewer();
    filename_.setEmpty();
    corrections_.erase();

    uiLineGapEstimateMainWin dlg( this );
    if ( !dlg.go() )
	return;
    setNewMisties( dlg.misties() );
}


void uiLineGapAnalysisMainWin::setNewMisties( const MistieData& ties )
{
    closeViewer();
    filename_.setEmpty();
    corrections_.erase();
    misties_ = ties;
    modified_ = true;
    fillTable();
}


void uiLineGapAnalysisMainWin::openCB( CallBacker* )
{
    askSave();
    closeViewer();
    uiFileDialog dlg( this, true, nullptr, MistieData::filtStr(),
		      tr("Load Mistie File") );
    dlg.setDirectory( miscDir() );
    if ( !dlg.go() )
	return;

    corrections_.erase();
    const BufferString fnm = dlg.fileName();
    // Read aside: a file that fails keeps the ties that are shown.
    MistieData readties;
    if ( !readties.read(fnm,false,false) )
    {
	filename_.setEmpty();
	ErrMsg( BufferString("uiLineGapAnalysisMainWin::openCB - error "
			     "reading mistie file: ",readties.errMsg()) );
	fillTable();
	return;
    }
    misties_ = readties;
    filename_ = fnm;
    modified_ = false;
    fillTable();
}


// Without a file name Save asks for one; a cancelled choice writes nothing.
void uiLineGapAnalysisMainWin::saveCB( CallBacker* )
{
    if ( filename_.isEmpty() )
    {
	if ( misties_.size() < 1 )
	    return;
	const BufferString fnm = askSaveFileName();
	if ( fnm.isEmpty() )
	{
	    ErrMsg( "uiLineGapAnalysisMainWin::saveCB - error saving misties "
		    "to file" );
	    return;
	}
	filename_ = fnm;
	raise();
    }
    if ( misties_.size() > 0 )
	writeFile();
}


void uiLineGapAnalysisMainWin::saveAsCB( CallBacker* )
{
    if ( misties_.size() < 1 )
	return;
    const BufferString fnm = askSaveFileName();
    if ( fnm.isEmpty() )
	return;
    filename_ = fnm;
    raise();
    writeFile();
}


void uiLineGapAnalysisMainWin::mergeCB( CallBacker* )
{
    uiMergeEstDlg dlg( this );
    if ( !dlg.go() )
	return;
    corrections_.erase();
    if ( !misties_.read(dlg.fileName(),true,dlg.replaceExisting()) )
	ErrMsg( BufferString("uiLineGapAnalysisMainWin::mergeCB - error "
			     "reading mistie file: ",misties_.errMsg()) );
    modified_ = true;
    fillTable();
}


void uiLineGapAnalysisMainWin::filterCB( CallBacker* )
{
    uiFilterEstDlg dlg( this, minquality_ );
    if ( !dlg.go() )
	return;
    minquality_ = dlg.minQuality();
    fillTable();
}


// A viewer the user closed already asked to save.
void uiLineGapAnalysisMainWin::closeViewer()
{
    if ( corrviewer_ && !corrviewer_->isHidden() )
	corrviewer_->close();
}


// The corrections of the shown ties' quality filter; the viewer shows them.
void uiLineGapAnalysisMainWin::calculateCB( CallBacker* )
{
    const float minq = mIsUdf(minquality_) ? 0.f : minquality_;
    uiCorrCalcDlg dlg( this, misties_, minq, corrections_ );
    if ( !dlg.go() )
	return;
    if ( !corrviewer_ )
	corrviewer_ = new uiCorrViewer( this, corrections_ );
    corrviewer_->refresh();
    corrviewer_->show();
    corrviewer_->raise();
}


// The page goes to a new private file that nobody else can have made.
void uiLineGapAnalysisMainWin::dashboardCB( CallBacker* )
{
    MistieDashboard::Input inp( misties_, corrections_ );
    inp.minquality_ = minquality_;
    inp.zunit_ = SI().zDomain().unitStr( true );
    BufferString fnm, errmsg;
    if ( !MistieDashboard::writeTemp(inp,fnm,errmsg) )
    {
	ErrMsg( BufferString("uiLineGapAnalysisMainWin::dashboardCB - ",
			     errmsg) );
	return;
    }
    uiDesktopServices::openUrl( fnm );
}


void uiLineGapAnalysisMainWin::helpCB( CallBacker* )
{
    HelpProvider::provideHelp( HelpKey("dax","mistie") );
}


void uiLineGapAnalysisMainWin::closeCB( CallBacker* )
{
    askSave();
    closeViewer();
    delete corrviewer_;
    corrviewer_ = nullptr;
    misties_.erase();
    corrections_.erase();
    filename_.setEmpty();
    modified_ = false;
    fillTable();
}
