#pragma once
// A file name field with a browse button (the file dialog goes through the
// interaction driver).

#include "uigroup.h"

class uiLabel;
class uiLineEdit;
class uiPushButton;

class mExpUi uiFileInput : public uiGroup
{ mODTextTranslationClass(uiFileInput)
public:
    class Setup
    {
    public:
			Setup( const char* fnm=nullptr ) : fnm_(fnm)	{}
	Setup&		forread( bool yn )	{ forread_ = yn; return *this; }
	Setup&		filter( const char* f )	{ filter_ = f; return *this; }
	Setup&		defseldir( const char* d ) { defseldir_ = d; return *this; }
	Setup&		defaultext( const char* e ) { defaultext_ = e; return *this; }
	Setup&		directories( bool yn )	{ directories_ = yn; return *this; }
	BufferString	fnm_;
	bool		forread_ = true;
	BufferString	filter_;
	BufferString	defseldir_;
	BufferString	defaultext_;
	bool		directories_ = false;
    };
			uiFileInput(uiParent*,const uiString& label,
				    const Setup& su=Setup());
			~uiFileInput();

    // Full path: relative names are taken in the default folder; on write
    // the default extension is added to a name without one.
    BufferString	fileName() const;
    const char*		text() const;
    void		setFileName(const char*);
    void		setFilter( const char* f )	{ setup_.filter_ = f; }
    void		setDefaultSelectionDir( const char* d ) { setup_.defseldir_ = d; }
    void		setDefaultExtension( const char* e ) { setup_.defaultext_ = e; }
    const Setup&	setup() const		{ return setup_; }
    bool		isEmpty() const;
    // The browse button.
    void		doSelect(CallBacker*);

    Notifier<uiFileInput> valueChanged;
protected:
    Setup		setup_;
    uiString		label_;
    uiLabel*		lbl_;
    uiBaseObject*	alignLabel() const override	{ return lbl_; }
    uiLineEdit*		fnmfld_;
    uiPushButton*	browsebut_;
    void		fnmChg(CallBacker*);
};
