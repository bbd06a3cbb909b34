/*
 * Ties clickable objects to Qt buttons while the logical object keeps the text and the on or
 * checked state. A Qt signal enters a lambda that opens a ViewEdit and calls the logical click()
 * or setChecked(); the raised counter keeps viewChanged() from writing back into the widget that
 * is reporting. Changes made from code take the other way, through viewChanged() to syncView().
 * Both ways end in the activated notifier where a click or a new checked state is involved.
 */
#include "uibutton.h"
#include "uigroup.h"
#include "uiqtutil.h"
#include <QCheckBox>
#include <QIcon>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

uiButton::uiButton( uiParent* p, const uiString& txt, const CallBack* cb )
    : uiObject(p,txt.isEmpty() ? "button" : txt.getFullString())
    , activated(this)
    , text_(txt)
{
    // Without a callback that can be called nothing is registered; receivers can still be added to
    // activated later.
    if ( cb && cb->willCall() )
	activated.notify( *cb );
}

void uiButton::setText( const uiString& t )
{
    text_ = t;
    viewChanged();
}

void uiButton::click()
{
    // An insensitive parent blocks the click too, also when it comes from code. Being hidden does
    // not block it.
    if ( !isSensitiveInTree() ) return;
    activated.trigger();
}


uiPushButton::uiPushButton( uiParent* p, const uiString& txt, bool imm )
    : uiButton(p,txt,nullptr), immediate_(imm)
{}

uiPushButton::uiPushButton( uiParent* p, const uiString& txt,
			    const CallBack& cb, bool imm )
    : uiButton(p,txt,&cb), immediate_(imm)
{}

QWidget* uiPushButton::createView( QWidget* pv )
{
    auto* b = new QPushButton( pv );
    QObject::connect( b, &QPushButton::clicked, [this]
		      { ViewEdit ve(*this); click(); } );
    return b;
}

void uiPushButton::syncView()
{
    QString t = uiQt::toQ( text_ );
    // Built anew from text_ at each sync, so the dots do not pile up: "Select" shows as "Select
    // ...", while "Select..." stays as it is.
    if ( !immediate_ && !t.endsWith("...") ) t += " ...";
    static_cast<QPushButton*>(view_)->setText( t );
}


uiToolButton::uiToolButton( uiParent* p, const char* icon, const uiString& tip,
			    const CallBack& cb )
    : uiButton(p,tip,&cb), iconnm_(icon)
{
    // The base constructor named the object after the tip; from here on findChild() finds it by
    // its icon name.
    name_ = icon;
    tooltip_ = tip;
}

void uiToolButton::setOn( bool yn )
{
    // Unlike setChecked() on a check box, a change here does not trigger activated.
    if ( on_ == yn ) return;
    on_ = yn;
    viewChanged();
}

QWidget* uiToolButton::createView( QWidget* pv )
{
    auto* b = new QToolButton( pv );
    QObject::connect( b, &QToolButton::clicked, [this,b]
    {
	ViewEdit ve(*this);
	// Qt has switched the button before it emits clicked, so the state is copied first and
	// receivers of activated read the new one.
	if ( toggle_ ) on_ = b->isChecked();
	click();
    } );
    return b;
}

void uiToolButton::syncView()
{
    auto* b = static_cast<QToolButton*>( view_ );
    // The icon speaks; what it does is the tool tip.
    const QIcon ic = uiQt::icon( iconnm_ );
    b->setIcon( ic );
    b->setIconSize( QSize(22,22) );
    b->setToolButtonStyle( ic.isNull() ? Qt::ToolButtonTextOnly
				       : Qt::ToolButtonIconOnly );
    b->setText( uiQt::toQ(tooltip_) );
    // Must come before setChecked(), which Qt ignores on a button that is not checkable.
    b->setCheckable( toggle_ );
    b->setChecked( on_ );
}


uiCheckBox::uiCheckBox( uiParent* p, const uiString& txt )
    : uiButton(p,txt,nullptr)
{}

uiCheckBox::uiCheckBox( uiParent* p, const uiString& txt, const CallBack& cb )
    : uiButton(p,txt,&cb)
{}

void uiCheckBox::setChecked( bool yn )
{
    if ( checked_ == yn ) return;
    checked_ = yn;
    viewChanged();
    // The group hears of a button going on before the receivers of activated do; going off is not
    // passed to it.
    if ( yn )
	if ( auto* bg = dynamic_cast<uiButtonGroup*>(parent_) )
	    bg->buttonChecked( this );
    activated.trigger();
}

QWidget* uiCheckBox::createView( QWidget* pv )
{
    auto* b = new QCheckBox( pv );
    QObject::connect( b, &QCheckBox::toggled, [this](bool yn)
    {
	// Qt emits toggled for the setChecked() in syncView() as well. During such an update the
	// counter is up and the signal is dropped.
	if ( fromView() ) return;
	ViewEdit ve(*this);
	setChecked( yn );
    } );
    return b;
}

void uiCheckBox::syncView()
{
    auto* b = static_cast<QCheckBox*>( view_ );
    b->setText( uiQt::toQ(text_) );
    b->setChecked( checked_ );
}


uiRadioButton::uiRadioButton( uiParent* p, const uiString& txt )
    : uiButton(p,txt,nullptr)
{}

uiRadioButton::uiRadioButton( uiParent* p, const uiString& txt,
			      const CallBack& cb )
    : uiButton(p,txt,&cb)
{}

void uiRadioButton::setChecked( bool yn )
{
    if ( checked_ == yn ) return;
    checked_ = yn;
    viewChanged();
    if ( yn )
	if ( auto* bg = dynamic_cast<uiButtonGroup*>(parent_) )
	    bg->buttonChecked( this );
    activated.trigger();
}

QWidget* uiRadioButton::createView( QWidget* pv )
{
    auto* b = new QRadioButton( pv );
    // Qt would otherwise switch off sibling radio buttons by itself, past the logical checked_
    // flags.
    b->setAutoExclusive( false );
    QObject::connect( b, &QRadioButton::toggled, [this](bool yn)
    {
	if ( fromView() ) return;
	ViewEdit ve(*this);
	setChecked( yn );
    } );
    return b;
}

void uiRadioButton::syncView()
{
    auto* b = static_cast<QRadioButton*>( view_ );
    b->setText( uiQt::toQ(text_) );
    b->setChecked( checked_ );
}
