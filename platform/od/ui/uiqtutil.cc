/*
 * Links a Qt object to its uiBaseObject through a dynamic property holding a plain pointer, which
 * does not keep the owner alive; null Qt objects are ignored.
 */
#include "uiqtutil.h"
#include <QObject>
#include <QVariant>

static const char* sOwnerProp = "orvUiOwner";

void uiQt::setOwner( QObject* o, uiBaseObject* b )
{ if ( o ) o->setProperty( sOwnerProp, QVariant::fromValue((void*)b) ); }

void uiQt::forgetOwner( QObject* o )
{ if ( o ) o->setProperty( sOwnerProp, QVariant() ); }

uiBaseObject* uiQt::owner( const QObject* o )
{
    if ( !o ) return nullptr;
    const QVariant v = o->property( sOwnerProp );
    return v.isValid() ? static_cast<uiBaseObject*>( v.value<void*>() ) : nullptr;
}
