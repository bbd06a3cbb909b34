#include "uicorrviewer.h"

#include "uimistiecorrtable.h"
#include "mistiecorrectiondata.h"

#include "errmsg.h"
#include "uiaction.h"
#include "uimsg.h"
#include "uitable.h"

uiCorrViewer::uiCorrViewer( uiParent* p, const MistieCorrectionData& cor )
    : uiDialog(p,uiDialog::Setup(tr("Mistie Correction Viewer"),uiString(),
				 HelpKey()).modal(false)
			.ctrlstyle(uiDialog::CloseOnly))
    , corrections_(cor)
{
    toolbar_ = new uiToolBar( this, tr("Mistie Correction Viewer"),
			      uiToolBar::Top );
    toolbar_->insertAction( MenuItem(uiStrings::sSave(),
			    mCB(this,uiCorrViewer,saveCB),"save") );
    toolbar_->insertAction( MenuItem(uiStrings::sSaveAs(),
			    mCB(this,uiCorrViewer,saveAsCB),"saveas") );

    table_ = new uiTable( this, uiTable::Setup(0,4), sKeyTable() );
    MistieCorrTable::setup( *table_ );
    table_->setTableReadOnly( true );
    fillTable();
    mAttachCB( windowClosed, uiCorrViewer::closeCB );
}


uiCorrViewer::~uiCorrViewer()
{
    detachAllNotifiers();
}


void uiCorrViewer::refresh()
{
    filename_.setEmpty();
    fillTable();
}


void uiCorrViewer::fillTable()
{
    MistieCorrTable::fill( *table_, corrections_ );
}


bool uiCorrViewer::writeFile()
{
    if ( filename_.isEmpty() || !corrections_.write(filename_) )
    {
	ErrMsg( BufferString("uiCorrViewer::saveCB - error saving mistie "
			     "corrections to file ",corrections_.errMsg()) );
	return false;
    }
    return true;
}


// Without a file name Save asks for one; a cancelled choice writes nothing.
void uiCorrViewer::saveCB( CallBacker* )
{
    if ( filename_.isEmpty() )
    {
	saveAsCB( nullptr );
	if ( filename_.isEmpty() )
	    ErrMsg( "uiCorrViewer::saveCB - error saving mistie corrections "
		    "to file" );
	return;
    }
    writeFile();
}


void uiCorrViewer::saveAsCB( CallBacker* )
{
    const BufferString fnm = MistieCorrTable::askFileName( this, false );
    if ( fnm.isEmpty() )
	return;
    filename_ = fnm;
    raise();
    if ( !writeFile() )
	filename_.setEmpty();
}


void uiCorrViewer::closeCB( CallBacker* )
{
    if ( corrections_.size() < 1 || !filename_.isEmpty() )
	return;
    const int res = uiMSG().askSave(
	tr("The latest mistie corrections have not been saved.\n"
	   "Do you want to save them?"), false );
    if ( res == 1 )
	saveAsCB( nullptr );
}
