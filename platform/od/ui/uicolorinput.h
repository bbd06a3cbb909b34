#pragma once
// A colour with a button that opens the colour dialog (through the driver).

#include "uigroup.h"
#include "color.h"

class uiLabel;
class uiPushButton;

class mExpUi uiColorInput : public uiGroup
{
public:
    class Setup
    {
    public:
			Setup( const OD::Color& c ) : color_(c)	{}
	Setup&		lbltxt( const uiString& t ) { lbltxt_ = t; return *this; }
	OD::Color	color_;
	uiString	lbltxt_;
    };
			uiColorInput(uiParent*,const Setup&,const char* nm=nullptr);
    const OD::Color&	color() const		{ return color_; }
    void		setColor(const OD::Color&);
    void		selCB(CallBacker*);
    Notifier<uiColorInput> colorChanged;
protected:
    OD::Color		color_;
    uiString		lbltxt_;
    uiPushButton*	but_;
};
