/*
 * Renders windows, menus and registered objects to PNG files without showing them on screen.
 * Providers register a maker under a name, and renderAll() goes through the main window, one host
 * menu and then each maker, collecting written paths and error lines as it goes. The registry is
 * shared by the whole process and has no locking.
 */
#include "uiscreenshots.h"
#include "uiaction.h"
#include "uiodmain.h"
#include "uiqtutil.h"
#include "file.h"
#include "filepath.h"
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <map>
#include <memory>

namespace
{
// The two lists run in parallel: names_[i] belongs to makers_[i], so each change must be made to
// both.
struct Registry
{
    BufferStringSet		names_;
    std::vector<uiScreenshots::Maker> makers_;
};
// Made at the first call, so registration also works during static initialisation.
Registry& reg() { static Registry r; return r; }
}

void uiScreenshots::add( const char* nm, Maker m )
{
    Registry& r = reg();
    const int idx = r.names_.indexOf( nm );
    // Replacing in place keeps the name's position, and thereby the rendering order.
    if ( idx >= 0 ) { r.makers_[idx] = m; return; }
    r.names_.add( nm );
    r.makers_.push_back( m );
}

void uiScreenshots::remove( const char* nm )
{
    Registry& r = reg();
    const int idx = r.names_.indexOf( nm );
    if ( idx < 0 ) return;
    r.names_.removeSingle( idx );
    r.makers_.erase( r.makers_.begin()+idx );
}

BufferStringSet uiScreenshots::names()
{ return reg().names_; }

bool uiScreenshots::grab( uiBaseObject& obj, const char* fnm )
{ return obj.grab( fnm ); }

static QPixmap menuPixmap( uiMenu& m )
{
    QMenu* qm = m.getQMenu( nullptr );
    if ( !qm ) return QPixmap();
    // With this attribute the popup is laid out and painted as if open, yet does not appear on
    // screen. It is cleared again below, since the same QMenu serves the user.
    qm->setAttribute( Qt::WA_DontShowOnScreen, true );
    qm->popup( QPoint(0,0) );
    // Lets pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    const QPixmap pm = qm->grab();
    qm->hide();
    qm->setAttribute( Qt::WA_DontShowOnScreen, false );
    return pm;
}

bool uiScreenshots::grabMenu( uiMenu& m, const char* fnm )
{
    const QPixmap pm = menuPixmap( m );
    return !pm.isNull() && pm.save( uiQt::toQ(fnm), "PNG" );
}

bool uiScreenshots::grabMainWindow( const char* fnm )
{
    uiODMain* mw = ODMainWin();
    if ( !mw || !uiBaseObject::haveQtApp() ) return false;
    mw->finalise();
    QWidget* w = mw->ensureViewTree();
    if ( !w ) return false;
    w->setAttribute( Qt::WA_DontShowOnScreen, true );
    w->resize( 900, 260 );
    w->show();
    QApplication::processEvents();
    const QPixmap win = w->grab();

    std::vector<QPixmap> menus;
    int totw = 0, maxh = 0;
    for ( auto* a : mw->menuBar()->actions() )
    {
	if ( !a->getMenu() ) continue;
	QPixmap pm = menuPixmap( *a->getMenu() );
	if ( pm.isNull() ) continue;
	// Each menu takes its width plus a gap of 8, so menus of 120 and 200 give 336. The canvas is
	// as wide as the larger of this and the window.
	totw += pm.width() + 8;
	maxh = std::max( maxh, pm.height() );
	menus.push_back( pm );
    }
    // The height is the window, a gap of 10 and the tallest menu, all menus being drawn from the
    // same top.
    QPixmap all( std::max(win.width(),totw), win.height() + 10 + maxh );
    all.fill( Qt::white );
    QPainter pt( &all );
    pt.drawPixmap( 0, 0, win );
    int x = 0;
    for ( const auto& pm : menus )
    {
	pt.drawPixmap( x, win.height()+10, pm );
	x += pm.width() + 8;
    }
    // Painting must have ended before the pixmap is saved.
    pt.end();
    w->hide();
    w->setAttribute( Qt::WA_DontShowOnScreen, false );
    return all.save( uiQt::toQ(fnm), "PNG" );
}

bool uiScreenshots::renderAll( const char* dir, BufferStringSet& written,
			       BufferString& errmsg )
{
    written.setEmpty();
    errmsg.setEmpty();
    if ( !File::isDirectory(dir) && !File::createDir(dir) )
    {
	errmsg = BufferString( "Cannot create ", dir );
	return false;
    }
    bool allok = true;
    const BufferString mainfnm = FilePath( dir, "main_window.png" ).fullPath();
    if ( grabMainWindow(mainfnm) )
	written.add( mainfnm );
    else
    { allok = false; errmsg.add( "main window failed\n" ); }

    // A null menu is simply passed over and does not count as a failure.
    if ( uiMenu* hm = ODMainWin()->menuMgr().createHorOutputMnu() )
    {
	const BufferString fnm = FilePath( dir,
			"menu_create_horizon_output.png" ).fullPath();
	if ( grabMenu(*hm,fnm) ) written.add( fnm );
    }

    const Registry& r = reg();
    for ( int i=0; i<r.names_.size(); i++ )
    {
	const BufferString fnm = FilePath( dir,
		BufferString(r.names_.get(i),".png").buf() ).fullPath();
	// The object made is owned here and deleted at the end of each round; a maker that returns
	// null counts as failed.
	std::unique_ptr<uiBaseObject> obj( r.makers_[i](ODMainWin()) );
	if ( obj && obj->grab(fnm) )
	    written.add( fnm );
	else
	{
	    allok = false;
	    errmsg.add( r.names_.get(i) ).add( " failed\n" );
	}
    }
    return allok;
}
