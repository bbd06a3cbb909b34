#pragma once
// The host's attribute set editor: the set's descriptions in a list, the
// attribute-type chooser over the editor factory, the chosen type's editor
// in a pane, adding, replacing and removing descriptions, and the set's
// storage in the data store or in a file. Changes are tracked; leaving with
// unsaved changes asks whether to save them.

#include "uiattribmod.h"
#include "uimainwin.h"
#include "uiattrdesced.h"

class uiComboBox;
class uiGenInput;
class uiLineEdit;
class uiListBox;
class uiPushButton;
class IOObj;

class mExpUiAttrib uiAttribDescSetEd : public uiDialog
{ mODTextTranslationClass(uiAttribDescSetEd)
public:
    // Edits a copy of the set (an empty set when null); the key is the
    // data-store entry the set was read from.
			uiAttribDescSetEd(uiParent*,bool is2d,
				const Attrib::DescSet* =nullptr,
				const MultiID& storedid=MultiID::udf());
			~uiAttribDescSetEd();

    bool		is2D() const		{ return is2d_; }
    Attrib::DescSet&	descSet()		{ return *attrset_; }
    const Attrib::DescSet& descSet() const	{ return *attrset_; }
    // The data-store entry the set was last read from or saved to.
    const MultiID&	storedID() const	{ return setid_; }
    const char*		setName() const		{ return setnm_.buf(); }
    // Unsaved changes (descriptions added, replaced, removed, parameters
    // changed through the editor pane).
    bool		isChanged() const	{ return changed_; }
    void		setChanged(bool yn=true);

    // The list: user references of the shown descriptions (not stored
    // data, not hidden), in id order.
    BufferStringSet	attribNames() const;
    int			nrAttribs() const;
    // The selected description, null/undefined when none.
    Attrib::DescID	curDescID() const;
    Attrib::Desc*	curDesc();
    // Selects as a user does: the pane is first committed to the
    // previously selected description.
    bool		selectAttrib(const char* userref);

    // The type chooser: the groups of the editor factory ("All" first)
    // and the display names of the chosen group, sorted.
    BufferStringSet	groupNames() const;
    void		setGroup(const char* grpnm);
    BufferStringSet	typeNames() const;
    // Chooses the type by display name and makes its editor; false when
    // the factory has no such (enabled) editor.
    bool		setAttribType(const char* dispnm);
    const char*		attribType() const;
    // The editor in the pane (null when no type is chosen).
    uiAttrDescEd*	curEditor()		{ return editor_; }
    const uiAttrDescEd*	curEditor() const	{ return editor_; }
    void		setAttribName(const char*);
    const char*		attribName() const;

    // The buttons. Failures are reported through uiMSG().
    // A new description of the chosen type from the pane and the name.
    bool		addAttrib();
    // The selected description takes the pane's type, values and name.
    bool		replaceAttrib();
    // Refused while another description takes it as input.
    bool		removeAttrib();
    // Each first asks to save unsaved changes (Cancel stops).
    bool		newSet();
    bool		openSet();			// data-store choice
    bool		importSet();			// file dialog
    bool		saveSet();	// to its entry; a new set asks a name
    bool		saveSetAs();	// asks a name in the data store
    bool		exportSet();			// file dialog
    // Without dialogs.
    bool		openSet(const MultiID&);
    bool		saveSetTo(const IOObj&);

    // Writes the pane into the selected description; true when there was
    // nothing to write or it went in.
    bool		commitCurrent();
    // What the evaluation and test panel work with: the pane's evaluation
    // parameters (empty without an editor).
    void		getEvalParams(TypeSet<EvalParam>&) const;
    // Hidden copies of the selected description with the parameter of
    // the evaluation key set to start, start+step, ... (or, for an entry
    // evaluating the output, with those outputs selected, as far as the
    // description has them); they are added to a copy of the set, returned
    // with the ids. Null when not possible.
    Attrib::DescSet*	createEvalSet(const EvalParam&,float start,
				      float step,int nrsteps,
				      TypeSet<Attrib::DescID>&,
				      uiString& errmsg) const;
    bool		evaluateAttrib();		// "Evaluate..." dialog

    // Leaving with unsaved changes: askSave with Cancel. Saving that fails
    // or a Cancel keeps the window open (false).
    bool		askSaveChanges();
    // Offers the editors of plug-ins loaded since it was made.
    void		show() override;
    bool		acceptOK(CallBacker*) override;
    bool		rejectOK(CallBacker*) override;

    // A description set or description changed in the editor.
    Notifier<uiAttribDescSetEd>	applied;

    static const char*	sUntitled()		{ return "Untitled"; }
    // The entries of the host's Analysis menu and the window's screenshot;
    // run once by the main program (again after every menu rebuild).
    static void		initMainWinMenu();
    // The window the main menu opens (made on first use), null without a
    // main window.
    static uiAttribDescSetEd* mainWinEditor(bool is2d,bool create=true);
    static void		deleteMainWinEditors();
    // For the screenshots: the name of the set editor's shot showing the
    // type's editor ("attribute_editor_<display name>"), and a new set
    // editor showing it with its defaults (2D in a survey without 3D).
    static BufferString	editorShotName(const char* dispnm);
    static uiAttribDescSetEd* makeEditorShot(uiParent*,const char* dispnm);

protected:
    bool		is2d_;
    Attrib::DescSet*	attrset_;
    MultiID		setid_;
    BufferString	setnm_;
    bool		changed_ = false;
    BufferString	curgrp_;

    uiListBox*		attrlistfld_;
    uiComboBox*		grpfld_;
    uiComboBox*		typefld_;
    uiLineEdit*		namefld_;
    uiGroup*		edpane_;
    uiAttrDescEd*	editor_ = nullptr;
    BufferString	edattrnm_;
    Attrib::DescID	shownid_;
    uiPushButton*	addbut_;
    uiPushButton*	replbut_;
    uiPushButton*	rmbut_;
    uiPushButton*	evalbut_;

    void		fillList(const Attrib::DescID& select=Attrib::DescID());
    void		fillTypes();
    void		makeEditor(const char* attrnm);
    // The pane as large as the largest editor, so that the window keeps
    // its size whichever type is chosen.
    void		fitPaneToEditors();
    void		finaliseThis() override;
    void		showDesc(const Attrib::Desc*);
    void		updateCaption();
    void		updateButtons();
    RefMan<Attrib::Desc> newDescFromPane(uiString& errmsg);
    bool		checkName(const char*,const Attrib::DescID& self,
				  uiString& errmsg) const;
    bool		replaceSet(Attrib::DescSet*,const MultiID&,
				   const char* nm);
    bool		doSaveAs();
    Attrib::DescSet*	createOutputEvalSet(float start,float step,int nr,
					    TypeSet<Attrib::DescID>&,
					    uiString& errmsg) const;

    void		listSelCB(CallBacker*);
    void		grpSelCB(CallBacker*);
    void		typeSelCB(CallBacker*);
    void		butCB(CallBacker*);
    void		survChgCB(CallBacker*);
};
