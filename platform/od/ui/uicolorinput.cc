/*
 * Keeps a colour and shows it as a button background; a click runs selCB, which asks the driver
 * for a colour and passes an accepted one to setColor, where colorChanged fires on a real change.
 */
#include "uicolorinput.h"
#include "uibutton.h"
#include "uiinteraction.h"
#include <QPushButton>

namespace
{
// Shows its colour as the background.
class ColorButton : public uiPushButton
{
public:
    ColorButton( uiParent* p, const CallBack& cb )
	: uiPushButton(p,uiString("     "),cb,true)	{}
    void setColor( const OD::Color& c )	{ col_ = c; viewChanged(); }
protected:
    void syncView() override
    {
	uiPushButton::syncView();
	view_->setStyleSheet( QString("background-color: rgb(%1,%2,%3)")
			      .arg(col_.r()).arg(col_.g()).arg(col_.b()) );
    }
    OD::Color col_;
};
}

uiColorInput::uiColorInput( uiParent* p, const Setup& su, const char* nm )
    : uiGroup(p,nm && *nm ? nm : su.lbltxt_.getFullString())
    , colorChanged(this), color_(su.color_), lbltxt_(su.lbltxt_)
{
    uiLabel* lbl = su.lbltxt_.isEmpty() ? nullptr : new uiLabel( this, su.lbltxt_ );
    but_ = new ColorButton( this, mCB(this,uiColorInput,selCB) );
    if ( lbl ) but_->attach( rightOf, lbl );
    setHAlignObj( but_ );
    setColor( color_ );
}

void uiColorInput::setColor( const OD::Color& c )
{
    // Compared before color_ is overwritten. The button is painted either way, since the
    // constructor passes the current colour for the first paint.
    const bool changed = !(c == color_);
    color_ = c;
    static_cast<ColorButton*>( but_ )->setColor( c );
    if ( changed ) colorChanged.trigger();
}

void uiColorInput::selCB( CallBacker* )
{
    // A copy, so a cancelled dialog leaves color_ as it was.
    OD::Color c = color_;
    if ( uiDriver().selectColor(c,lbltxt_.isEmpty() ? uiString("Color") : lbltxt_) )
	setColor( c );
}
