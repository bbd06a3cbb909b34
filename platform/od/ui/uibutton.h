/*
 * Clickable objects whose state lives in plain members, apart from the Qt widget that shows it.
 * uiButton carries the text and the activated notifier; the derived classes add their state and
 * the createView and syncView pair for their widget. click() is the virtual entry for a simulated
 * click: push and tool buttons use the base version, while check boxes and radio buttons route it
 * to setChecked, which fires activated on a change.
 */
#pragma once
// Buttons and check boxes.

#include "uibaseobject.h"

class mExpUi uiButton : public uiObject
{
public:
			uiButton(uiParent*,const uiString& txt,
				 const CallBack*);
    const uiString&	text() const		{ return text_; }
    virtual void	setText(const uiString&);
    // As a user's click (nothing when insensitive).
    virtual void	click();
    Notifier<uiButton>	activated;
protected:
    uiString		text_;
};


class mExpUi uiPushButton : public uiButton
{
public:
			uiPushButton(uiParent*,const uiString& txt,
				     bool immediate);
			uiPushButton(uiParent*,const uiString& txt,
				     const CallBack&,bool immediate);
    bool		isImmediate() const	{ return immediate_; }
protected:
    bool		immediate_;
    QWidget*		createView(QWidget*) override;
    void		syncView() override;
};


class mExpUi uiToolButton : public uiButton
{
public:
			uiToolButton(uiParent*,const char* iconnm,
				     const uiString& tip,const CallBack&);
    const BufferString&	iconName() const	{ return iconnm_; }
    // Stores the flag without viewChanged(); syncView hands it to the widget.
    void		setToggleButton( bool yn )	{ toggle_ = yn; }
    bool		isOn() const		{ return on_; }
    // Doesn't fire activated, unlike uiCheckBox::setChecked.
    void		setOn(bool);
protected:
    BufferString	iconnm_;
    bool		toggle_ = false;
    bool		on_ = false;
    QWidget*		createView(QWidget*) override;
    void		syncView() override;
};


class mExpUi uiCheckBox : public uiButton
{
public:
			uiCheckBox(uiParent*,const uiString&);
			uiCheckBox(uiParent*,const uiString&,const CallBack&);
    bool		isChecked() const	{ return checked_; }
    // Fires activated when the state changes.
    void		setChecked(bool yn=true);
    void		click() override	{ if ( isSensitiveInTree() ) setChecked(!checked_); }
protected:
    bool		checked_ = false;
    QWidget*		createView(QWidget*) override;
    void		syncView() override;
};


class mExpUi uiRadioButton : public uiButton
{
public:
			uiRadioButton(uiParent*,const uiString&);
			uiRadioButton(uiParent*,const uiString&,const CallBack&);
    bool		isChecked() const	{ return checked_; }
    void		setChecked(bool yn=true);
    // Sets true rather than flipping, so a call on a checked radio button changes nothing and
    // fires nothing.
    void		click() override	{ if ( isSensitiveInTree() ) setChecked(true); }
protected:
    bool		checked_ = false;
    QWidget*		createView(QWidget*) override;
    void		syncView() override;
};
