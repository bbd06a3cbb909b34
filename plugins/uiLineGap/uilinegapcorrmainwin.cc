#include "uilinegapcorrmainwin.h"

#include "uimergecordlg.h"
#include "uilinegaptoolbar.h"
#include "uimistiecorrtable.h"
#include "mistiecorrectiondata.h"

#include "errmsg.h"
#include "helpprovider.h"
#include "seisioobjinfo.h"
#include "survinfo.h"
#include "uiaction.h"
#include "uibutton.h"
#include "uimsg.h"
#include "uitable.h"
#include <cmath>
#include <unordered_map>

namespace
{

uiString helpText()	{ return uiString( "Help" ); }

using Win = uiLineGapCorrMainWin;
const LineGapToolEntry<Win> sToolEntries[] =
{
    { "new",		uiStrings::sNew,	&Win::newCB },
    { "open",		uiStrings::sOpen,	&Win::openCB },
    { "save",		uiStrings::sSave,	&Win::saveCB },
    { "saveas",		uiStrings::sSaveAs,	&Win::saveAsCB },
    { nullptr,		nullptr,		nullptr },
    { "plus",		uiStrings::sMerge,	&Win::mergeCB },
    { nullptr,		nullptr,		nullptr },
    { "contexthelp",	helpText,		&Win::helpCB },
};

bool hasControlChar( const char* nm )
{
    for ( const char* p=nm; *p; p++ )
	if ( (unsigned char)(*p) < 0x20 || *p == 0x7f )
	    return true;
    return false;
}

} // namespace


uiLineGapCorrMainWin::uiLineGapCorrMainWin( uiParent* p )
    : uiMainWin(p,uiMainWin::Setup(tr("Mistie Correction Editor"))
			.nrstatusflds(1).withmenubar(true).modal(false))
{
    toolbar_ = new uiToolBar( this, tr("Mistie Correction Editor"),
			      uiToolBar::Top );
    fillLineGapToolBar( *toolbar_, *this, sToolEntries,
			int(sizeof(sToolEntries)/sizeof(sToolEntries[0])) );

    table_ = new uiTable( this, uiTable::Setup(0,4), sKeyTable() );
    MistieCorrTable::setup( *table_ );

    lockfld_ = new uiCheckBox( this, tr("Lock line/dataset column") );
    lockfld_->setChecked( true );
    lockfld_->attach( alignedBelow, table_ );
    mAttachCB( lockfld_->activated, uiLineGapCorrMainWin::lockCB );

    newCB( nullptr );
    lockCB( nullptr );
}


uiLineGapCorrMainWin::~uiLineGapCorrMainWin()
{
    detachAllNotifiers();
}


void uiLineGapCorrMainWin::lockCB( CallBacker* )
{
    table_->setColumnReadOnly( 0, lockfld_->isChecked() );
}


void uiLineGapCorrMainWin::appendRow( const char* nm, float zcor,
				      float phasecor, float ampcor )
{
    const int row = table_->nrRows();
    table_->setNrRows( row+1 );
    MistieCorrTable::setRow( *table_, row, nm, zcor, phasecor, ampcor );
}


// A row for every 2D line with data, neutral.
void uiLineGapCorrMainWin::newCB( CallBacker* )
{
    table_->clearTable();
    table_->setNrRows( 0 );
    filename_.setEmpty();
    if ( !SI().has2D() )
	return;
    BufferStringSet names;
    TypeSet<Pos::GeomID> ids;
    SeisIOObjInfo::getLinesWithData( names, ids );
    for ( const auto& nm : names )
	appendRow( nm, 0.f, 0.f, 1.f );
}


// A file that fails to read leaves the table as it was.
void uiLineGapCorrMainWin::openCB( CallBacker* )
{
    const BufferString fnm = MistieCorrTable::askFileName( this, true );
    if ( fnm.isEmpty() )
	return;
    filename_ = fnm;
    MistieCorrectionData cor;
    if ( !cor.read(fnm) )
    {
	filename_.setEmpty();
	ErrMsg( BufferString("uiLineGapCorrMainWin::openCB - error reading "
			     "mistie correction file: ",cor.errMsg()) );
	return;
    }
    MistieCorrTable::fill( *table_, cor );
    raise();
}


void uiLineGapCorrMainWin::setCorrections( const MistieCorrectionData& cor )
{
    filename_.setEmpty();
    MistieCorrTable::fill( *table_, cor );
}


bool uiLineGapCorrMainWin::getCorrections( MistieCorrectionData& cor,
					   uiString& why ) const
{
    cor.erase();
    for ( int row=0; row<table_->nrRows(); row++ )
    {
	const BufferString nm( table_->text(RowCol(row,0)) );
	if ( nm.isEmpty() )
	    continue;
	if ( hasControlChar(nm) )
	{
	    why = uiString( BufferString("Row ",row+1,", column 1 holds a "
			    "name with a control character") );
	    return false;
	}
	float vals[3];
	for ( int col=1; col<=3; col++ )
	{
	    vals[col-1] = table_->getFValue( RowCol(row,col) );
	    if ( mIsUdf(vals[col-1]) || !std::isfinite(vals[col-1]) )
	    {
		why = uiString( BufferString("Row ",row+1,", column ",col+1,
					     " does not hold a number") );
		return false;
	    }
	}
	cor.set( nm, vals[0], vals[1], vals[2] );
    }
    return true;
}


bool uiLineGapCorrMainWin::writeFile()
{
    MistieCorrectionData cor;
    uiString why;
    if ( !getCorrections(cor,why) )
    {
	uiMSG().error( why );
	return false;
    }
    if ( !cor.write(filename_) )
    {
	ErrMsg( BufferString("uiLineGapCorrMainWin::saveCB - error saving "
			     "mistie corrections to file: ",cor.errMsg()) );
	return false;
    }
    return true;
}


// Without a file name Save asks for one; a cancelled choice writes nothing.
void uiLineGapCorrMainWin::saveCB( CallBacker* )
{
    if ( filename_.isEmpty() )
    {
	saveAsCB( nullptr );
	if ( filename_.isEmpty() )
	    ErrMsg( "uiLineGapCorrMainWin::saveCB - error saving mistie "
		    "corrections to file" );
	return;
    }
    writeFile();
}


// What cannot be saved is refused before a name is asked.
void uiLineGapCorrMainWin::saveAsCB( CallBacker* )
{
    MistieCorrectionData cor;
    uiString why;
    if ( !getCorrections(cor,why) )
    {
	uiMSG().error( why );
	return;
    }
    const BufferString fnm = MistieCorrTable::askFileName( this, false );
    if ( fnm.isEmpty() )
	return;
    filename_ = fnm;
    raise();
    writeFile();
}


void uiLineGapCorrMainWin::mergeCB( CallBacker* )
{
    uiMergeCorDlg dlg( this );
    if ( !dlg.go() )
	return;
    MistieCorrectionData cor;
    if ( !cor.read(dlg.fileName()) )
    {
	ErrMsg( BufferString("uiLineGapCorrMainWin::mergeCB - error reading "
			     "misite correction file: ",cor.errMsg()) );
	return;
    }

    // The first row of each name; rows appended below are not looked up.
    std::unordered_map<std::string,int> rows;
    for ( int row=0; row<table_->nrRows(); row++ )
    {
	const BufferString nm( table_->text(RowCol(row,0)) );
	if ( !nm.isEmpty() )
	    rows.emplace( nm.stdStr(), row );
    }
    const bool replace = dlg.replaceExisting();
    for ( int idx=0; idx<cor.size(); idx++ )
    {
	const BufferString nm = cor.getDataName( idx );
	const auto it = rows.find( nm.stdStr() );
	if ( it == rows.end() )
	    appendRow( nm, cor.getZCor(idx), cor.getPhaseCor(idx),
		       cor.getAmpCor(idx) );
	else if ( replace )
	    MistieCorrTable::setRow( *table_, it->second, nm, cor.getZCor(idx),
				     cor.getPhaseCor(idx), cor.getAmpCor(idx) );
    }
    raise();
}


void uiLineGapCorrMainWin::helpCB( CallBacker* )
{
    HelpProvider::provideHelp( HelpKey("dax","mistie") );
}
