#pragma once
// Top-level windows and dialogs.

#include "uibaseobject.h"
#include "helpkey.h"
#include "multiid.h"

class uiMenuBar;
class uiToolBar;
class uiInteraction;

#define mDefSetupMemb(typ,memb) \
    typ memb##_; \
    Setup& memb( const typ& v ) { memb##_ = v; return *this; }

class mExpUi uiMainWin : public uiParent
{ mODTextTranslationClass(uiMainWin)
public:
    class Setup
    {
    public:
			Setup( const uiString& capt )
			    : caption_(capt), nrstatusflds_(1)
			    , withmenubar_(true), modal_(false)
			    , deleteonclose_(false), menubartxt_()	{}
	mDefSetupMemb(uiString,caption)
	mDefSetupMemb(int,nrstatusflds)
	mDefSetupMemb(bool,withmenubar)
	mDefSetupMemb(bool,modal)
	mDefSetupMemb(bool,deleteonclose)
	mDefSetupMemb(uiString,menubartxt)
    };

			uiMainWin(uiParent*,const Setup&);
			uiMainWin(uiParent*,const uiString& caption);
			~uiMainWin();

    // Finalises, then shows (the view, when a display is there).
    virtual void	show();
    void		raise();
    // Hides; fires windowClosed (for a user or a programmatic close).
    virtual void	close();
    bool		isHidden() const	{ return !shown_; }
    void		display( bool yn, bool s=false, bool m=false ) override
			{ if ( yn ) show(); else close(); }
    // Modal run through the interaction driver.
    int			go();

    void		setCaption(const uiString&);
    const uiString&	caption() const		{ return caption_; }
    void		setDeleteOnClose( bool yn )	{ deleteonclose_ = yn; }
    bool		deleteOnClose() const	{ return deleteonclose_; }
    void		setShrinkAllowed( bool yn )	{ shrinkallowed_ = yn; }
    void		setModal( bool yn )	{ modal_ = yn; }
    bool		isModal() const		{ return modal_; }
    // Overridden by windows that refuse a user's close.
    virtual bool	closeOK()		{ return true; }

    uiMenuBar*		menuBar()		{ return menubar_; }
    void		addToolBar(uiToolBar*);
    const ObjectSet<uiToolBar>& toolBars() const	{ return toolbars_; }
    void		toStatusBar(const uiString&,int fld=0);
    uiString		statusText(int fld=0) const;

    uiParent*		mainwin() override	{ return this; }
    int			result() const		{ return result_; }

    Notifier<uiMainWin>	windowClosed;
    Notifier<uiMainWin>	windowShown;

    // The view asks: the user closed the window.
    virtual void	userClose();

protected:
    uiString		caption_;
    int			nrstatusflds_;
    bool		deleteonclose_;
    bool		shrinkallowed_ = true;
    bool		modal_;
    uiMenuBar*		menubar_ = nullptr;
    ObjectSet<uiToolBar> toolbars_;
    std::vector<uiString> statustxts_;
    int			result_ = -1;
    QWidget*		central_ = nullptr;

    QWidget*		createView(QWidget*) override;
    QWidget*		childContainer() override	{ return central_; }
    void		syncView() override;
    void		closeWith(int result);

    friend class	uiScriptedInteraction;
    friend class	uiQtInteraction;
};


class mExpUi uiDialog : public uiMainWin
{ mODTextTranslationClass(uiDialog)
public:
    enum CtrlStyle	{ OkAndCancel=0, RunAndClose=1, CloseOnly=2 };

    class Setup
    {
    public:
			Setup( const uiString& wintitle,
			       const uiString& subtitle=uiString(),
			       const HelpKey& hk=HelpKey() )
			    : wintitle_(wintitle), subtitle_(subtitle)
			    , helpkey_(hk), modal_(true)
			    , ctrlstyle_(OkAndCancel)
			    , oktext_(), canceltext_()	{}
	mDefSetupMemb(uiString,wintitle)
	mDefSetupMemb(uiString,subtitle)
	mDefSetupMemb(HelpKey,helpkey)
	mDefSetupMemb(bool,modal)
	mDefSetupMemb(CtrlStyle,ctrlstyle)
	mDefSetupMemb(uiString,oktext)
	mDefSetupMemb(uiString,canceltext)
    };

			uiDialog(uiParent*,const Setup&);
			~uiDialog();

    // Modal run; non-zero when accepted.
    int			go();
    // 1 accepted, 0 cancelled, -1 not ended yet.
    int			uiResult() const	{ return result_; }
    // Does what the OK button does: acceptOK, and on success closes with
    // result 1. False when acceptOK refused (the dialog stays open).
    bool		pressOK();
    void		pressCancel();
    int			nrRefusedOK() const	{ return nrrefused_; }

    virtual bool	acceptOK(CallBacker*)	{ return true; }
    virtual bool	rejectOK(CallBacker*)	{ return true; }
    // Selection dialogs take a scripted choice (keys or names); false when
    // the dialog chooses nothing of the kind.
    virtual bool	applyScriptedChoice(const TypeSet<MultiID>&,
					    const BufferStringSet&)
			{ return false; }
    // Refused OKs of one modal run after which it ends as Cancel.
    static int		maxRefusedOK()		{ return 5; }

    void		setCtrlStyle( CtrlStyle s )	{ ctrlstyle_ = s; viewChanged(); }
    void		setCtrlStyle( int s )	{ setCtrlStyle( CtrlStyle(s) ); }
    CtrlStyle		ctrlStyle() const	{ return ctrlstyle_; }
    void		setOkText( const uiString& t )	{ oktext_ = t; viewChanged(); }
    void		setCancelText( const uiString& t ) { canceltext_ = t; viewChanged(); }
    void		setOkCancelText( const uiString& o, const uiString& c )
			{ oktext_ = o; canceltext_ = c; viewChanged(); }
    uiString		okText() const;
    uiString		cancelText() const;
    void		enableSaveButton(const uiString& txt);
    bool		hasSaveButton() const	{ return !savetext_.isEmpty(); }
    bool		saveButtonChecked() const	{ return savechecked_; }
    void		setSaveButtonChecked(bool);
    void		setTitleText(const uiString&);
    const uiString&	titleText() const	{ return subtitle_; }
    const HelpKey&	helpKey() const		{ return helpkey_; }
    void		setHelpKey( const HelpKey& k )	{ helpkey_ = k; }
    // The Help button: the provider's page through the driver.
    void		showHelp();

    void		show() override;
    void		userClose() override	{ pressCancel(); }

    Notifier<uiDialog>	okPushed;

protected:
    uiString		subtitle_;
    HelpKey		helpkey_;
    CtrlStyle		ctrlstyle_;
    uiString		oktext_;
    uiString		canceltext_;
    uiString		savetext_;
    bool		savechecked_ = false;
    int			nrrefused_ = 0;
    bool		running_ = false;

    QWidget*		createView(QWidget*) override;
    void		syncView() override;

    friend class	uiScriptedInteraction;
    friend class	uiQtInteraction;
};


// A scoped wait state ("Loading data"); recorded, never blocks.
class mExpUi uiUserShowWait
{
public:
			uiUserShowWait(const uiParent*,const uiString&);
			~uiUserShowWait();
    void		setMessage(const uiString&);
    void		readyNow();
protected:
    bool		active_ = true;
};
