/*
 * Keeps the state of windows and dialogs in plain members and mirrors it into Qt widgets. Setters
 * change a member and call viewChanged(); createView() builds the widgets and syncView() copies
 * the members into them, finding dialog parts by object name. User actions come back from Qt
 * through userClose(), pressOK() and pressCancel(), which end in close() or closeWith(). A modal
 * run goes through uiDriver(); go() first sets result_ to -1, so that afterwards it can tell
 * whether closeWith() recorded an outcome.
 */
#include "uimainwin.h"
#include "uiaction.h"
#include "uiinteraction.h"
#include "uiqtutil.h"
#include "helpprovider.h"
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace
{
class OrvMainWindow : public QMainWindow
{
public:
    OrvMainWindow( uiMainWin& w, QWidget* p ) : QMainWindow(p), w_(w) {}
protected:
    void closeEvent( QCloseEvent* ev ) override
    {
	// A refused close has to be ignored, otherwise Qt hides the window while shown_ still says it
	// is open.
	if ( !w_.closeOK() ) { ev->ignore(); return; }
	ev->accept();
	w_.userClose();
    }
    uiMainWin& w_;
};

class OrvDialog : public QDialog
{
public:
    OrvDialog( uiDialog& d, QWidget* p ) : QDialog(p), d_(d) {}
    // QDialog calls this on Escape. The base version is not called, so rejectOK() gets its say and
    // the dialog stays until closeWith() calls done().
    void reject() override	{ d_.userClose(); }
protected:
    // Ignoring the event stops Qt from hiding the dialog by itself; if rejectOK() agrees,
    // closeWith() ends it with result 0.
    void closeEvent( QCloseEvent* ev ) override
    { ev->ignore(); d_.userClose(); }
    uiDialog& d_;
};
}


uiMainWin::uiMainWin( uiParent* p, const Setup& su )
    : uiParent(p,su.caption_.getFullString())
    , windowClosed(this), windowShown(this)
    , caption_(su.caption_), nrstatusflds_(su.nrstatusflds_)
    , deleteonclose_(su.deleteonclose_), modal_(su.modal_)
{
    shown_ = false;
    if ( su.withmenubar_ )
	menubar_ = new uiMenuBar( this, "MenuBar" );
    // A negative count must not reach resize(), which takes an unsigned size.
    statustxts_.resize( nrstatusflds_ > 0 ? nrstatusflds_ : 0 );
}

uiMainWin::uiMainWin( uiParent* p, const uiString& capt )
    : uiMainWin(p,Setup(capt))
{}

uiMainWin::~uiMainWin()
{
    detachAllNotifiers();
    // Tool bars handed to addToolBar() belong to the window from then on and are deleted here.
    deepErase( toolbars_ );
    delete menubar_;
    menubar_ = nullptr;
}

void uiMainWin::setCaption( const uiString& c )
{
    caption_ = c;
    viewChanged();
}

void uiMainWin::addToolBar( uiToolBar* tb )
{
    // A bar listed twice would be deleted twice by the destructor.
    if ( !tb || toolbars_.isPresent(tb) ) return;
    toolbars_.add( tb );
    viewChanged();
}

void uiMainWin::toStatusBar( const uiString& txt, int fld )
{
    if ( fld < 0 ) return;
    // The list grows on demand: with one field, writing field 2 makes three, and the empty field 1
    // is skipped when the text is joined.
    if ( fld >= int(statustxts_.size()) ) statustxts_.resize( fld+1 );
    statustxts_[fld] = txt;
    viewChanged();
}

uiString uiMainWin::statusText( int fld ) const
{ return fld>=0 && fld<int(statustxts_.size()) ? statustxts_[fld] : uiString(); }

void uiMainWin::show()
{
    finalise();
    const bool was = shown_;
    shown_ = true;
    if ( haveQtApp() )
    {
	QWidget* w = ensureViewTree();
	if ( w ) { w->show(); w->raise(); }
    }
    // Showing a window that is already shown only raises it; listeners hear about the change from
    // hidden to shown.
    if ( !was ) windowShown.trigger();
}

void uiMainWin::raise()
{
    if ( view_ ) view_->raise();
}

void uiMainWin::close()
{
    if ( view_ && view_->isVisible() )
	view_->hide();
    const bool was = shown_;
    shown_ = false;
    // Closing a window that is neither shown nor holds a result stays silent, so a repeated
    // close() of a plain window gives one notification.
    if ( was || result_ >= 0 )
	windowClosed.trigger();
}

void uiMainWin::closeWith( int res )
{
    // Set before done() and before the notification: done() ends the modal loop, whose runner then
    // reads result_, and listeners of windowClosed may read it too.
    result_ = res;
    shown_ = false;
    if ( auto* d = qobject_cast<QDialog*>(view_) )
    {
	if ( d->isVisible() ) d->done( res );
    }
    else if ( view_ && view_->isVisible() )
	view_->hide();
    windowClosed.trigger();
}

void uiMainWin::userClose()
{
    close();
    if ( deleteonclose_ && haveQtApp() )
    {
	// Deleted once the event that closed it is done.
	uiMainWin* self = this;
	QTimer::singleShot( 0, [self]{ delete self; } );
    }
}

int uiMainWin::go()
{
    finalise();
    result_ = -1;
    shown_ = true;
    const int res = uiDriver().runModal( *this );
    // A result set by closeWith() wins over the driver's return value. If both are negative, the
    // caller still gets 0.
    if ( result_ < 0 ) result_ = res;
    shown_ = false;
    return result_ > 0 ? result_ : 0;
}

QWidget* uiMainWin::createView( QWidget* pv )
{
    auto* mw = new OrvMainWindow( *this, pv );
    if ( pv ) mw->setWindowFlags( Qt::Window );
    central_ = new QWidget( mw );
    // childContainer() returns central_, so it has to exist before children build their widgets in
    // it.
    mw->setCentralWidget( central_ );
    return mw;
}

void uiMainWin::syncView()
{
    auto* mw = static_cast<QMainWindow*>( view_ );
    mw->setWindowTitle( uiQt::toQ(caption_) );
    if ( modal_ ) mw->setWindowModality( Qt::ApplicationModal );
    if ( menubar_ )
	menubar_->fillQMenuBar( mw->menuBar() );
    for ( auto* tb : toolbars_ )
    {
	QWidget* tw = tb->getWidget();
	if ( auto* qtb = qobject_cast<QToolBar*>(tw) )
	    if ( qtb->parentWidget() != mw )
		mw->addToolBar( qtb );
	if ( tw ) tb->viewChanged();
    }
    if ( nrstatusflds_ > 0 )
    {
	QString txt;
	// Empty fields leave no gap: "A", "" and "B" show as "A   |   B".
	for ( const auto& s : statustxts_ )
	{
	    if ( s.isEmpty() ) continue;
	    if ( !txt.isEmpty() ) txt += "   |   ";
	    txt += uiQt::toQ( s );
	}
	mw->statusBar()->showMessage( txt );
    }
}


// --- uiDialog --------------------------------------------------------------

uiDialog::uiDialog( uiParent* p, const Setup& su )
    : uiMainWin(p,uiMainWin::Setup(su.wintitle_).withmenubar(false)
			.modal(su.modal_).nrstatusflds(0))
    , okPushed(this)
    , subtitle_(su.subtitle_), helpkey_(su.helpkey_)
    , ctrlstyle_(su.ctrlstyle_), oktext_(su.oktext_)
    , canceltext_(su.canceltext_)
{}

uiDialog::~uiDialog()
{ detachAllNotifiers(); }

uiString uiDialog::okText() const
{
    // An explicit text wins over the one of the style. CloseOnly also yields the standard OK text
    // here, but syncView() hides that button.
    if ( !oktext_.isEmpty() ) return oktext_;
    return ctrlstyle_ == RunAndClose ? uiString("Run") : uiStrings::sOk();
}

uiString uiDialog::cancelText() const
{
    if ( !canceltext_.isEmpty() ) return canceltext_;
    return ctrlstyle_ == OkAndCancel ? uiStrings::sCancel()
				     : uiStrings::sClose();
}

void uiDialog::enableSaveButton( const uiString& txt )
{
    // hasSaveButton() tests this text, so an empty one is replaced to make the check box appear.
    savetext_ = txt.isEmpty() ? uiString("Save") : txt;
    viewChanged();
}

void uiDialog::setSaveButtonChecked( bool yn )
{
    savechecked_ = yn;
    viewChanged();
}

void uiDialog::setTitleText( const uiString& t )
{
    subtitle_ = t;
    viewChanged();
}

// Replaces the base go() instead of calling it, as it also resets the refusal count and marks the
// run as modal. The outcome is reduced to 1 or 0: a driver result of 3 without a closeWith()
// counts as accepted.
int uiDialog::go()
{
    finalise();
    result_ = -1;
    nrrefused_ = 0;
    shown_ = true;
    running_ = true;
    const int res = uiDriver().runModal( *this );
    running_ = false;
    if ( result_ < 0 ) result_ = res > 0 ? 1 : 0;
    shown_ = false;
    return result_ == 1 ? 1 : 0;
}

void uiDialog::show()
{
    // A dialog shown again must report -1 from uiResult() until it ends anew, not the outcome of
    // its previous use.
    result_ = -1;
    nrrefused_ = 0;
    uiMainWin::show();
}

bool uiDialog::pressOK()
{
    if ( ctrlstyle_ == CloseOnly )
    {
	// With only a Close button there is nothing to accept, so OK acts as cancel and the caller
	// gets false.
	pressCancel();
	return false;
    }
    if ( !acceptOK(nullptr) )
    {
	nrrefused_++;
	// Ends a modal run whose acceptOK() keeps refusing: the fifth refusal in a row closes with 0,
	// without asking rejectOK(). A dialog opened by show() has running_ false and may be refused
	// without limit.
	if ( running_ && nrrefused_ >= maxRefusedOK() )
	    closeWith( 0 );
	return false;
    }
    nrrefused_ = 0;
    // Listeners run while the dialog is still open and result_ is not yet 1.
    okPushed.trigger();
    closeWith( 1 );
    return true;
}

void uiDialog::pressCancel()
{
    // A false return keeps the dialog open; this covers the Cancel button, Escape and the window's
    // close button alike.
    if ( !rejectOK(nullptr) ) return;
    closeWith( 0 );
}

void uiDialog::showHelp()
{
    HelpProvider::provideHelp( helpkey_ );
}

QWidget* uiDialog::createView( QWidget* pv )
{
    auto* d = new OrvDialog( *this, pv );
    auto* lay = new QVBoxLayout( d );
    // Tool bars of the dialog stand above everything else.
    auto* tblay = new QVBoxLayout;
    // The object names set in this method are the keys by which syncView() finds the widgets
    // again. Most lookups there are used without a null check, so a name must change in both
    // places.
    tblay->setObjectName( "toolbars" );
    tblay->setContentsMargins( 0, 0, 0, 0 );
    lay->addLayout( tblay );
    auto* sub = new QLabel( d );
    sub->setObjectName( "subtitle" );
    sub->setAlignment( Qt::AlignHCenter );
    lay->addWidget( sub );
    central_ = new QWidget( d );
    lay->addWidget( central_, 1 );
    auto* save = new QCheckBox( d );
    save->setObjectName( "savebutton" );
    QObject::connect( save, &QCheckBox::toggled, [this](bool yn)
		      { ViewEdit ve(*this); savechecked_ = yn; } );
    auto* bb = new QDialogButtonBox( d );
    bb->setObjectName( "buttons" );
    auto* hlay = new QHBoxLayout;
    hlay->addWidget( save );
    hlay->addStretch( 1 );
    hlay->addWidget( bb );
    lay->addLayout( hlay );
    QPushButton* okb = bb->addButton( QDialogButtonBox::Ok );
    QPushButton* canb = bb->addButton( QDialogButtonBox::Cancel );
    QPushButton* helpb = bb->addButton( QDialogButtonBox::Help );
    okb->setObjectName( "ok" );
    canb->setObjectName( "cancel" );
    helpb->setObjectName( "help" );
    // A button box closes nothing by itself; these connections are what lets its buttons end the
    // dialog.
    QObject::connect( okb, &QPushButton::clicked, [this]{ pressOK(); } );
    QObject::connect( canb, &QPushButton::clicked, [this]{ pressCancel(); } );
    QObject::connect( helpb, &QPushButton::clicked, [this]{ showHelp(); } );
    return d;
}

void uiDialog::syncView()
{
    auto* d = static_cast<QDialog*>( view_ );
    d->setWindowTitle( uiQt::toQ(caption_) );
    d->setModal( modal_ );
    auto* sub = d->findChild<QLabel*>( "subtitle" );
    sub->setText( uiQt::toQ(subtitle_) );
    sub->setVisible( !subtitle_.isEmpty() );
    auto* save = d->findChild<QCheckBox*>( "savebutton" );
    save->setVisible( hasSaveButton() );
    save->setText( uiQt::toQ(savetext_) );
    save->setChecked( savechecked_ );
    auto* okb = d->findChild<QPushButton*>( "ok" );
    okb->setText( uiQt::toQ(okText()) );
    okb->setVisible( ctrlstyle_ != CloseOnly );
    d->findChild<QPushButton*>( "cancel" )->setText( uiQt::toQ(cancelText()) );
    d->findChild<QPushButton*>( "help" )->setVisible( !helpkey_.isEmpty() );
    auto* tblay = d->findChild<QVBoxLayout*>( "toolbars" );
    for ( auto* tb : toolbars_ )
    {
	QWidget* tw = tb->getWidget();
	if ( !tw ) continue;
	// Moves each bar into the dialog's own layout once; later syncs find the dialog as parent and
	// only refresh the bar.
	if ( tw->parentWidget() != d )
	{
	    tw->setParent( d );
	    if ( tblay ) tblay->addWidget( tw );
	}
	tb->viewChanged();
    }
}


// --- uiUserShowWait --------------------------------------------------------

uiUserShowWait::uiUserShowWait( const uiParent*, const uiString& msg )
{
    uiDriver().note( "wait", msg.getFullString() );
    // Qt stacks override cursors, so this one needs exactly one matching restore, made in
    // readyNow().
    if ( uiBaseObject::haveQtApp() )
	QApplication::setOverrideCursor( Qt::WaitCursor );
}

uiUserShowWait::~uiUserShowWait()
{ readyNow(); }

void uiUserShowWait::setMessage( const uiString& msg )
{ uiDriver().note( "wait", msg.getFullString() ); }

void uiUserShowWait::readyNow()
{
    // The destructor calls this again after an explicit readyNow(). Without the flag, the second
    // call would pop the cursor of an enclosing wait.
    if ( !active_ ) return;
    active_ = false;
    if ( uiBaseObject::haveQtApp() )
	QApplication::restoreOverrideCursor();
}
