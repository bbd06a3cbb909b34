#pragma once
// The one place where the UI waits for a user: modal dialogs and windows,
// message questions, file, object and colour choice, popup menus, task runs,
// URLs and help. The interactive driver runs the real Qt dialogs; the
// scripted driver answers from a script, records every call and answers an
// unscripted question "no" (or Cancel), flagging it, so that nothing blocks.

#include "uimod.h"
#include "color.h"
#include "multiid.h"
#include "typeset.h"
#include "uistring.h"
#include <functional>
#include <vector>

class Task;
class uiDialog;
class uiFileDialog;
class uiMainWin;
class uiMenu;
class uiTaskRunner;

class mExpUi uiInteraction
{
public:
    enum MsgType	{ Error, Warning, Info, ErrorWithDetails };
    enum AskType	{ Question, AskOverwrite, AskContinue, AskSave,
			  AskGoOn };

    virtual		~uiInteraction()		{}

    // A modal dialog (go()) or modal main window: the result (1 = OK).
    virtual int		runModal(uiMainWin&)			= 0;
    virtual void	showMessage(MsgType,const uiString& text,
				    const uiString& extra1,
				    const uiString& extra2,
				    const uiString& details)		= 0;
    // 1 yes (save), 0 no (don't save), -1 cancel (only with withcancel).
    virtual int		ask(AskType,const uiString& text,
			    const uiString& yestxt,const uiString& notxt,
			    const uiString& canceltxt,bool withcancel)	= 0;
    // True when a file was chosen; the dialog then holds it.
    virtual bool	runFileDialog(uiFileDialog&)		= 0;
    virtual bool	selectColor(OD::Color&,const uiString& caption)	= 0;
    // The chosen action's id, -1 for none.
    virtual int		popupMenu(uiMenu&)			= 0;
    virtual bool	runTask(uiTaskRunner&,Task&)		= 0;
    virtual void	openUrl(const char* url)		= 0;
    virtual void	showHelp(const char* provider,const char* page,
				 const char* url)		= 0;
    // Calls that do not wait but are of interest (wait states).
    virtual void	note(const char* kind,const char* text)	{}
};

// The installed driver; without one, the interactive driver (or, when no
// display is available, a scripted driver with an empty script).
mGlobal(Ui) uiInteraction& uiDriver();
// Returns the one installed before.
mGlobal(Ui) uiInteraction* setUiDriver(uiInteraction*);


class mExpUi uiScriptedInteraction : public uiInteraction
{
public:
    // Installs itself for its lifetime (restoring the previous one).
			uiScriptedInteraction(bool install=true);
			~uiScriptedInteraction();

    struct Record
    {
	BufferString	kind_;		// "dialog", "mainwin", "error",
					// "warning", "message", "question",
					// "file", "color", "menu", "task",
					// "url", "help", "wait"
	BufferString	caption_;	// window caption, task caption
	BufferString	text_;		// main text, URL, task name
	BufferStringSet	extras_;	// further texts, file dialog details
	BufferString	answer_;
	bool		unexpected_ = false;
    };

    using DlgHandler = std::function<void(uiDialog&)>;
    using WinHandler = std::function<void(uiMainWin&)>;

    // Script: each entry answers the first matching call of its kind (match
    // empty or contained in the caption or text) and is then used up.
    void		onDialog(const char* match,DlgHandler);
    void		onMainWin(const char* match,WinHandler);
    // Questions: 1 yes, 0 no, -1 cancel.
    void		answer(int ans,const char* match=nullptr);
    void		queueFile(const char* path,const char* match=nullptr);
    void		queueFileCancel(const char* match=nullptr);
    // Object selection dialogs: the keys to choose (then OK).
    void		queueObjects(const TypeSet<MultiID>&,
				     const char* match=nullptr);
    void		queueObjectNames(const BufferStringSet&,
					 const char* match=nullptr);
    void		queueColor(const OD::Color&);
    void		queueMenuChoice(const char* itemtext);
    // The next matching task stops once it reported nrdone done.
    void		cancelTaskAfter(od_int64 nrdone,const char* match=nullptr);
    // The n-th task run from now on (1 = next) is cancelled before it starts.
    void		cancelTaskNr(int n);
    // Refused OKs in a row after which a scripted dialog ends as Cancel.
    void		setMaxRefusedOK( int n )	{ maxrefused_ = n; }
    int			maxRefusedOK() const		{ return maxrefused_; }

    // Does for a non-modal dialog what OK or Cancel does.
    void		close(uiDialog&,bool accept);

    const std::vector<Record>& records() const	{ return records_; }
    int			nrRecords(const char* kind) const;
    const Record*	findRecord(const char* kind,
				   const char* textmatch=nullptr) const;
    std::vector<Record>	unexpected() const;
    int			nrUnexpected() const	{ return int(unexpected().size()); }
    // Script entries nobody asked for.
    BufferStringSet	unusedExpectations() const;
    // No unexpected call and nothing left in the script.
    bool		allMet(BufferString* why=nullptr) const;
    void		clear();
    // Called at once for every unexpected call (tests report a failure).
    void		setFailureHandler( std::function<void(const char*)> f )
			{ failhandler_ = f; }

    int			runModal(uiMainWin&) override;
    void		showMessage(MsgType,const uiString&,const uiString&,
				    const uiString&,const uiString&) override;
    int			ask(AskType,const uiString&,const uiString&,
			    const uiString&,const uiString&,bool) override;
    bool		runFileDialog(uiFileDialog&) override;
    bool		selectColor(OD::Color&,const uiString&) override;
    int			popupMenu(uiMenu&) override;
    bool		runTask(uiTaskRunner&,Task&) override;
    void		openUrl(const char*) override;
    void		showHelp(const char*,const char*,const char*) override;
    void		note(const char*,const char*) override;

protected:
    struct Expect
    {
	BufferString	kind_;
	BufferString	match_;
	bool		used_ = false;
	DlgHandler	dlg_;
	WinHandler	win_;
	int		ans_ = 0;
	BufferString	path_;
	bool		cancel_ = false;
	TypeSet<MultiID> keys_;
	BufferStringSet	names_;
	OD::Color	col_;
	od_int64	nrdone_ = -1;
    };
    std::vector<Expect>	expects_;
    std::vector<Record>	records_;
    std::function<void(const char*)> failhandler_;
    uiInteraction*	prev_ = nullptr;
    bool		installed_ = false;
    int			maxrefused_ = 5;
    int			tasknr_ = 0;
    std::vector<int>	canceltasknrs_;

    Expect*		findExpect(const char* kind,const char* t1,
				   const char* t2=nullptr);
    Record&		addRecord(const char* kind,const char* caption,
				  const char* text);
    void		flagUnexpected(Record&);
};


// The real Qt dialogs.
class mExpUi uiQtInteraction : public uiInteraction
{
public:
    int			runModal(uiMainWin&) override;
    void		showMessage(MsgType,const uiString&,const uiString&,
				    const uiString&,const uiString&) override;
    int			ask(AskType,const uiString&,const uiString&,
			    const uiString&,const uiString&,bool) override;
    bool		runFileDialog(uiFileDialog&) override;
    bool		selectColor(OD::Color&,const uiString&) override;
    int			popupMenu(uiMenu&) override;
    bool		runTask(uiTaskRunner&,Task&) override;
    void		openUrl(const char*) override;
    void		showHelp(const char*,const char*,const char*) override;
};
