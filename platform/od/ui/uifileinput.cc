/*
 * Combines a label, a line edit and a button into one field for a file or folder name. The line
 * edit holds the name as typed, and fileName() works out the full path from it and the setup each
 * time it is asked. The button runs a dialog that starts from that path and writes the choice back
 * into the line edit.
 */
#include "uifileinput.h"
#include "uibutton.h"
#include "uifiledlg.h"
#include "uilineedit.h"
#include "filepath.h"

uiFileInput::uiFileInput( uiParent* p, const uiString& lbl, const Setup& su )
    : uiGroup(p,lbl.getFullString())
    , valueChanged(this), setup_(su), label_(lbl)
{
    lbl_ = new uiLabel( this, lbl );
    fnmfld_ = new uiLineEdit( this, lbl.getFullString() );
    // A usual path shows whole; a longer one loses its middle, not its
    // start.
    fnmfld_->setPrefWidthInChar( 48 );
    fnmfld_->setElideMiddle( true );
    fnmfld_->setText( su.fnm_ );
    fnmfld_->attach( rightOf, lbl_ );
    mAttachCB( fnmfld_->valueChanged, uiFileInput::fnmChg );
    // The last argument makes the button non-immediate, so it reads "Select ...".
    browsebut_ = new uiPushButton( this, uiString("Select"),
				   mCB(this,uiFileInput,doSelect), false );
    browsebut_->attach( rightOf, fnmfld_ );
    setHAlignObj( fnmfld_ );
}

uiFileInput::~uiFileInput()
{ detachAllNotifiers(); }

const char* uiFileInput::text() const
{ return fnmfld_->text(); }

// Blanks alone count as empty, as they do in fileName().
bool uiFileInput::isEmpty() const
{ return BufferString(fnmfld_->text()).trimBlanks().isEmpty(); }

BufferString uiFileInput::fileName() const
{
    BufferString txt( fnmfld_->text() );
    txt.trimBlanks();
    if ( txt.isEmpty() ) return txt;
    FilePath fp( txt.buf() );
    // On write, "a" with default folder "/data" and default extension ".txt" becomes
    // "/data/a.txt"; on read it becomes "/data/a". An absolute name skips the folder step, and
    // "a.dat" keeps its own extension.
    if ( !fp.isAbsolute() && !setup_.defseldir_.isEmpty() )
	fp = FilePath( setup_.defseldir_.buf(), txt.buf() );
    if ( !setup_.forread_ && !setup_.directories_
      && !setup_.defaultext_.isEmpty() && fp.extension().isEmpty() )
    {
	BufferString ext = setup_.defaultext_;
	if ( ext.startsWith(".") ) ext = BufferString( ext.buf()+1 );
	fp.setExtension( ext );
    }
    return fp.fullPath();
}

void uiFileInput::setFileName( const char* fnm )
{ fnmfld_->setText( fnm ); }

void uiFileInput::fnmChg( CallBacker* )
{ valueChanged.trigger(); }

void uiFileInput::doSelect( CallBacker* )
{
    uiFileDialog dlg( this, setup_.directories_ ? uiFileDialog::Directory
		      : (setup_.forread_ ? uiFileDialog::ExistingFile
					 : uiFileDialog::AnyFile),
		      fileName(), setup_.filter_, label_ );
    if ( !setup_.forread_ ) dlg.setMode( setup_.directories_
				? uiFileDialog::Directory : uiFileDialog::AnyFile );
    if ( !setup_.defseldir_.isEmpty() )
	dlg.setDirectory( setup_.defseldir_ );
    dlg.setDefaultExtension( setup_.defaultext_ );
    // A cancelled dialog leaves the typed name as it was.
    if ( !dlg.go() ) return;
    fnmfld_->setText( dlg.fileName() );
}
