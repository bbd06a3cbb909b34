#pragma once
// Helpers of the Qt views; used inside the UI library only.

#include "uistring.h"
#include <QString>

class QIcon;
class QObject;
class uiBaseObject;

namespace uiQt
{
    inline QString	toQ( const char* s )	{ return QString::fromUtf8( s ? s : "" ); }
    inline QString	toQ( const BufferString& s ) { return QString::fromUtf8( s.buf() ); }
    inline QString	toQ( const uiString& s ) { return QString::fromUtf8( s.getFullString() ); }
    inline BufferString	fromQ( const QString& s )
			{ return BufferString( s.toUtf8().constData() ); }
    // Strips the mnemonic markers of menu texts.
    inline BufferString	plainText( const char* s )
			{ BufferString r; for ( const char* p=s; p && *p; p++ )
			      if ( *p != '&' ) r.add( *p );
			  return r; }
    void		setOwner(QObject*,uiBaseObject*);
    void		forgetOwner(QObject*);
    uiBaseObject*	owner(const QObject*);

    // The host's icon names drawn from the desktop's icon theme (Adwaita,
    // its fixed-size images): the theme's name for it, null when the host
    // name is unknown, and the icon, null when the theme lacks it.
    const char*		themeIconName(const char* hosticon);
    QIcon		icon(const char* hosticon);
}
