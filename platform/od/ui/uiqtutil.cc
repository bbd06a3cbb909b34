/*
 * Ties a Qt object to the ui object that owns it through a dynamic property, and turns the host's
 * icon names into icons of the desktop theme. Setting, clearing and reading the tie share one
 * property key. icon() looks names up with themeIconName() and prepares the theme search once, at
 * the first name it knows.
 */
#include "uiqtutil.h"
#include <QIcon>
#include <QObject>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>
#include <cstring>

static const char* sOwnerProp = "orvUiOwner";

// The property holds a bare pointer, so forgetOwner() must run before b dies if o lives on.
void uiQt::setOwner( QObject* o, uiBaseObject* b )
{ if ( o ) o->setProperty( sOwnerProp, QVariant::fromValue((void*)b) ); }

// Setting an invalid QVariant removes a dynamic property, so owner() gives null afterwards.
void uiQt::forgetOwner( QObject* o )
{ if ( o ) o->setProperty( sOwnerProp, QVariant() ); }

uiBaseObject* uiQt::owner( const QObject* o )
{
    if ( !o ) return nullptr;
    const QVariant v = o->property( sOwnerProp );
    return v.isValid() ? static_cast<uiBaseObject*>( v.value<void*>() ) : nullptr;
}


namespace
{
struct IconName { const char* host_; const char* theme_; };
const IconName sIconNames[] =
{
    { "new",		"document-new" },
    { "open",		"document-open" },
    { "save",		"document-save" },
    { "saveas",		"document-save-as" },
    { "plus",		"list-add" },
    { "minus",		"list-remove" },
    { "attributes",	"accessories-calculator" },
    { "xplot",		"applications-science" },
    { "contexthelp",	"help-contents" },
    { "refresh",	"view-refresh" },
    { "zoomforward",	"zoom-in" },
    { "zoombackward",	"zoom-out" },
};
}

const char* uiQt::themeIconName( const char* hosticon )
{
    if ( !hosticon || !*hosticon ) return nullptr;
    for ( const auto& in : sIconNames )
	if ( !std::strcmp(in.host_,hosticon) )
	    return in.theme_;
    return nullptr;
}

QIcon uiQt::icon( const char* hosticon )
{
    const char* nm = themeIconName( hosticon );
    if ( !nm ) return QIcon();
    // No desktop here tells the theme or where themes are (offscreen, a
    // bare X server): the system's data folders, Adwaita.
    static const bool themeset = []
    {
	// Folders found are appended, so the paths Qt already knows are searched first.
	QStringList paths = QIcon::themeSearchPaths();
	for ( const QString& dir : QStandardPaths::locateAll(
		QStandardPaths::GenericDataLocation, "icons",
		QStandardPaths::LocateDirectory) )
	    if ( !paths.contains(dir) ) paths.append( dir );
	QIcon::setThemeSearchPaths( paths );
	const QString theme = QIcon::themeName();
	// hicolor is the icon standard's fallback theme, so it counts as no choice made; another theme
	// is kept.
	if ( theme.isEmpty() || theme == "hicolor" )
	    QIcon::setThemeName( "Adwaita" );
	return true;
    }();
    (void)themeset;
    return QIcon::fromTheme( QString::fromLatin1(nm) );
}
