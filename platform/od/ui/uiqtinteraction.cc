/*
 * Carries out the driver's requests on screen with blocking Qt dialogs and hands the user's choice
 * back as plain values. Message, file, colour, menu and progress windows take the active window as
 * parent, while runModal() runs the view of the given window itself. Tasks are the special case:
 * an Executor is stepped on the calling thread with events handled between steps, and another task
 * runs on a worker thread while this one polls its progress.
 */
#include "uiinteraction.h"
#include "uiaction.h"
#include "uifiledlg.h"
#include "uimainwin.h"
#include "uiqtutil.h"
#include "uitaskrunner.h"
#include "errmsg.h"
#include "file.h"
#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QCursor>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <exception>
#include <thread>

int uiQtInteraction::runModal( uiMainWin& win )
{
    QWidget* w = win.ensureViewTree();
    if ( !w ) return 0;
    if ( auto* d = qobject_cast<QDialog*>(w) )
    {
	d->setModal( true );
	// The return value of exec() is not needed: closeWith() stores the outcome in result_ before
	// it calls done(). An end without a positive result gives 0.
	d->exec();
	return win.result_ > 0 ? win.result_ : 0;
    }
    // A modal main window: wait for its close.
    QEventLoop loop;
    CallBacker cber;
    struct Quitter : public CallBacker
    {
	QEventLoop* l_;
	void quit( CallBacker* ) { l_->quit(); }
    } q;
    q.l_ = &loop;
    // Both close() and closeWith() fire windowClosed, so either one ends the wait.
    win.windowClosed.notify( mCB(&q,Quitter,quit) );
    w->setWindowModality( Qt::ApplicationModal );
    w->show();
    loop.exec();
    // A plain close() records no result, so result_ is still the -1 set by go() and the run
    // returns 1, where a dialog would return 0.
    return win.result_ > 0 ? win.result_ : 1;
}

void uiQtInteraction::showMessage( MsgType t, const uiString& txt,
		const uiString& e1, const uiString& e2, const uiString& det )
{
    QMessageBox box( t==Info ? QMessageBox::Information
		     : (t==Warning ? QMessageBox::Warning
				   : QMessageBox::Critical),
		     t==Info ? "Information" : (t==Warning ? "Warning" : "Error"),
		     uiQt::toQ(txt), QMessageBox::Ok, QApplication::activeWindow() );
    QString inf;
    if ( !e1.isEmpty() ) inf += uiQt::toQ( e1 );
    // The line break is added only when both extra texts are present.
    if ( !e2.isEmpty() ) { if ( !inf.isEmpty() ) inf += "\n"; inf += uiQt::toQ(e2); }
    if ( !inf.isEmpty() ) box.setInformativeText( inf );
    if ( !det.isEmpty() ) box.setDetailedText( uiQt::toQ(det) );
    box.exec();
}

int uiQtInteraction::ask( AskType t, const uiString& txt, const uiString& yes,
			  const uiString& no, const uiString& cncl,
			  bool withcancel )
{
    QMessageBox box( QMessageBox::Question, "Question", uiQt::toQ(txt),
		     QMessageBox::NoButton, QApplication::activeWindow() );
    QPushButton* yb = box.addButton( yes.isEmpty() ? QString("Yes")
				     : uiQt::toQ(yes), QMessageBox::YesRole );
    QPushButton* nb = box.addButton( no.isEmpty() ? QString("No")
				     : uiQt::toQ(no), QMessageBox::NoRole );
    QPushButton* cb = withcancel
		? box.addButton( cncl.isEmpty() ? QString("Cancel")
				 : uiQt::toQ(cncl), QMessageBox::RejectRole )
		: nullptr;
    // Escape and the box's close button need a defined answer: Cancel (-1) when it is offered,
    // otherwise No (0).
    box.setEscapeButton( cb ? cb : nb );
    box.exec();
    if ( box.clickedButton() == yb ) return 1;
    if ( cb && box.clickedButton() == cb ) return -1;
    return 0;
}

bool uiQtInteraction::runFileDialog( uiFileDialog& fd )
{
    QFileDialog dlg( QApplication::activeWindow(), uiQt::toQ(fd.caption()),
		     uiQt::toQ(fd.directory()) );
    dlg.setOption( QFileDialog::DontUseNativeDialog, true );
    dlg.setAcceptMode( fd.forRead() ? QFileDialog::AcceptOpen
				    : QFileDialog::AcceptSave );
    switch ( fd.mode() )
    {
	case uiFileDialog::ExistingFile: dlg.setFileMode(QFileDialog::ExistingFile); break;
	case uiFileDialog::ExistingFiles: dlg.setFileMode(QFileDialog::ExistingFiles); break;
	case uiFileDialog::Directory: case uiFileDialog::DirectoryOnly:
	    dlg.setFileMode( QFileDialog::Directory ); break;
	default: dlg.setFileMode( QFileDialog::AnyFile ); break;
    }
    // One string holds all filters, separated by ";;": "Text (*.txt);;All (*)" gives two entries.
    if ( !fd.filter().isEmpty() )
	dlg.setNameFilters( uiQt::toQ(fd.filter()).split(";;") );
    if ( !fd.defaultExtension().isEmpty() )
	dlg.setDefaultSuffix( uiQt::toQ(fd.defaultExtension()) );
    if ( !fd.startName().isEmpty() )
	dlg.selectFile( uiQt::toQ(fd.startName()) );
    // A cancelled dialog returns before setChosen(), so the earlier choice in fd is left alone.
    if ( dlg.exec() != QDialog::Accepted ) return false;
    BufferStringSet chosen;
    for ( const QString& f : dlg.selectedFiles() )
	chosen.add( uiQt::fromQ(f) );
    fd.setChosen( chosen );
    return !chosen.isEmpty();
}

bool uiQtInteraction::selectColor( OD::Color& c, const uiString& capt )
{
    const QColor qc = QColorDialog::getColor( QColor(c.r(),c.g(),c.b()),
		QApplication::activeWindow(), uiQt::toQ(capt),
		QColorDialog::DontUseNativeDialog );
    // Qt reports a cancelled choice as an invalid colour; c then keeps its value.
    if ( !qc.isValid() ) return false;
    // The dialog offers no alpha channel here, so the transparency is carried over from the old
    // colour.
    c = OD::Color( qc.red(), qc.green(), qc.blue(), c.t() );
    return true;
}

// A plain copy of the menu: the chosen id comes back, the caller triggers.
static void fillPopup( QMenu* qm, const uiActionContainer& cont )
{
    for ( const uiAction* a : cont.actions() )
    {
	if ( a->isSeparator() ) { qm->addSeparator(); continue; }
	// An entry with a submenu only opens it, so its own id is not stored and cannot be returned.
	if ( a->getMenu() )
	{
	    QMenu* sub = qm->addMenu( uiQt::toQ(a->text()) );
	    fillPopup( sub, *a->getMenu() );
	    continue;
	}
	QAction* qa = qm->addAction( uiQt::toQ(a->text()) );
	// The id travels with the Qt action, which lets popupMenu() read it back from whichever entry
	// was picked, also one in a submenu.
	qa->setData( a->getID() );
	qa->setEnabled( a->isEnabled() );
	qa->setCheckable( a->isCheckable() );
	qa->setChecked( a->isChecked() );
    }
}

int uiQtInteraction::popupMenu( uiMenu& m )
{
    QMenu qm( QApplication::activeWindow() );
    fillPopup( &qm, m );
    QAction* chosen = qm.exec( QCursor::pos() );
    // Dismissing the menu gives a null action, reported as -1.
    return chosen ? chosen->data().toInt() : -1;
}

namespace
{
// The count is written on the thread that runs the task and read by the GUI thread, hence the
// atomic.
class ProgressObserver : public TaskObserver
{
public:
    void progressed( Task&, od_int64 n ) override { nrdone_ = n; }
    std::atomic<od_int64> nrdone_ = 0;
};
}

bool uiQtInteraction::runTask( uiTaskRunner& tr, Task& t )
{
    QProgressDialog dlg( uiQt::toQ(tr.caption().isEmpty()
				? uiString(t.name().buf()) : tr.caption()),
			 "Cancel", 0, 100, QApplication::activeWindow() );
    dlg.setWindowTitle( uiQt::toQ(tr.caption()) );
    dlg.setWindowModality( Qt::ApplicationModal );
    dlg.setMinimumDuration( 300 );
    ProgressObserver obs;
    TaskObserver* old = t.observer();
    t.setObserver( &obs );
    bool res = false;
    // What the task throws (std::bad_alloc) is thrown again on this thread,
    // where its caller can tell it: on the worker it would end the program
    std::exception_ptr error;
    auto* exec = dynamic_cast<Executor*>( &t );
    auto update = [&]
    {
	const od_int64 tot = t.totalNr();
	// A negative nrDone() means the task keeps no count itself; the last number passed to the
	// observer is used instead.
	const od_int64 done = t.nrDone() >= 0 ? t.nrDone() : obs.nrdone_.load();
	if ( tot > 0 )
	{
	    dlg.setMaximum( 100 );
	    // Progress is a percentage worked out in 64 bits and only then narrowed: 30 of 120 gives
	    // 25, and 130 of 120 is capped at 100. An unknown total sets the maximum to 0, which Qt
	    // draws as a busy bar.
	    dlg.setValue( int( 100 * (done > tot ? tot : done) / tot ) );
	}
	else
	    dlg.setMaximum( 0 );
	// An Executor steps on this thread, so its message can be read between steps; another task may
	// be changing its message on the worker.
	if ( exec )
	{
	    const uiString msg = t.uiMessage();
	    if ( !msg.isEmpty() ) dlg.setLabelText( uiQt::toQ(msg) );
	}
	// This is only a request: the loops below go on until the task itself ends.
	if ( dlg.wasCanceled() ) t.controlWork( Task::Stop );
    };
    if ( exec )
    {
	// Steps on the GUI thread, events between them.
	while ( true )
	{
	    const int st = exec->doStep();
	    // Finished() means success and a negative value failure; any other value asks for another
	    // step.
	    if ( st == Executor::Finished() ) { res = true; break; }
	    if ( st < 0 ) break;
	    update();
	    // The steps block the GUI thread, so without this the dialog would neither repaint nor
	    // notice a click on Cancel.
	    QApplication::processEvents();
	}
    }
    else
    {
	std::atomic<bool> finished = false;
	std::thread worker( [&]
	{
	    try { res = t.execute(); }
	    catch ( ... ) { error = std::current_exception(); }
	    // Set last, and also after an exception; otherwise the loop below would never end.
	    finished = true;
	} );
	while ( !finished )
	{
	    update();
	    QEventLoop loop;
	    // Runs a short event loop of 50 ms per round, which keeps the GUI responsive and polls
	    // progress without spinning.
	    QTimer::singleShot( 50, &loop, &QEventLoop::quit );
	    loop.exec();
	}
	// After the join, res and error can be read without a race. A std::thread destroyed while
	// still joinable would end the program.
	worker.join();
    }
    // obs is a local, so the task must not keep pointing to it. This comes before the rethrow, so
    // a worker's exception also leaves the old observer in place.
    t.setObserver( old );
    dlg.reset();
    if ( error )
	std::rethrow_exception( error );
    // A stopped task counts as cancelled even when its execute() returned true.
    const bool cancelled = t.getState() == Task::Stop;
    tr.setCancelled( cancelled );
    return res && !cancelled;
}

void uiQtInteraction::openUrl( const char* url )
{
    const BufferString u( url );
    if ( u.isEmpty() ) return;
    QUrl qurl;
    // Text without one of these prefixes is taken as a local path; fromLocalFile() turns
    // "/tmp/a.html" into a file URL.
    if ( u.startsWith("http://",true) || u.startsWith("https://",true)
      || u.startsWith("file:",true) )
	qurl = QUrl( uiQt::toQ(u) );
    else
	qurl = QUrl::fromLocalFile( uiQt::toQ(u) );
    // The caller gets no result, so a failure shows up only in the error log.
    if ( !QDesktopServices::openUrl(qurl) )
	ErrMsg( BufferString("uiDesktopServices::openUrl - cannot open ",url) );
}

void uiQtInteraction::showHelp( const char*, const char*, const char* url )
{ openUrl( url ); }
