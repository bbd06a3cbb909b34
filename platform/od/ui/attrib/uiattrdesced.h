#pragma once
// The base of every attribute editor, and the attribute selector.

#include "uiattribmod.h"
#include "uigroup.h"
#include "helpkey.h"
#include "datapack.h"
#include "attribdescset.h"
#include "trckeysampling.h"

class uiComboBox;
class uiLabel;

// A parameter the evaluation dialog may vary: its label and key. An entry
// without a key that evaluates the output varies the selected output.
class mExpUiAttrib EvalParam
{
public:
			EvalParam( const uiString& lbl, const char* key1,
				   const char* key2=nullptr )
			    : label_(lbl), key_(key1), key2_(key2)	{}
    bool		operator==( const EvalParam& o ) const
			{ return key_==o.key_ && key2_==o.key2_; }
    uiString		label_;
    BufferString	key_;
    BufferString	key2_;
    float		evalstep_ = 1;
    int			evalidx_ = -1;
    bool		evaloutput_ = false;
};


// Counts or flags the parameters an editor changed.
class mExpUiAttrib ChangeTracker
{
public:
			ChangeTracker( bool* changed=nullptr )
			    : chgd_(changed)	{}
			ChangeTracker( unsigned int* counter )
			    : counter_(counter)	{}
    // One changed parameter: the flag when there is one, else the counter.
    void		setChanged();
    bool		isChanged() const
			{ return chgd_ ? *chgd_ : nrChanges() > 0; }
    unsigned int	nrChanges() const
			{ return counter_ ? *counter_ : own_; }
    void		setVar( bool* c )		{ chgd_ = c; }
    void		setVar( unsigned int* c )	{ counter_ = c; }
protected:
    bool*		chgd_ = nullptr;
    unsigned int*	counter_ = nullptr;
    unsigned int	own_ = 0;
};


class mExpUiAttrib uiAttrSel : public uiGroup
{ mODTextTranslationClass(uiAttrSel)
public:
			uiAttrSel(uiParent*,const Attrib::DescSet*,bool is2d,
				  const uiString& title=uiString("Input Data"));
			~uiAttrSel();

    void		setDescSet(const Attrib::DescSet*);
    const Attrib::DescSet* getDescSet() const	{ return ads_; }
    // Undefined when nothing is chosen (or a stored volume not yet
    // processed into the set).
    Attrib::DescID	attribID() const;
    // A chosen stored volume becomes the set's stored description.
    void		processInput();
    // The ranges of the data the choice stands on.
    bool		getRanges(TrcKeyZSampling&) const;
    void		setDesc(const Attrib::Desc*);
    void		setDescID(const Attrib::DescID&);
    // Chooses a stored volume by its data-store key.
    bool		setStoredInput(const MultiID&);
    int			nrChoices() const;
    const char*		getInput() const;
    bool		is2D() const		{ return is2d_; }
    BufferStringSet	choiceNames() const;
    // A chosen data pack (for editors working on data packs).
    void		setDataPackInput(const DataPack::FullID&);
    const DataPack::FullID& dataPackID() const	{ return dpfid_; }

    Notifier<uiAttrSel>	selectionDone;

protected:
    const Attrib::DescSet* ads_;
    bool		is2d_;
    uiComboBox*		combo_;
    uiLabel*		lbl_;
    uiBaseObject*	alignLabel() const override	{ return lbl_; }
    TypeSet<Attrib::DescID> descids_;	// first choices
    TypeSet<MultiID>	storedids_;	// then stored volumes
    Attrib::DescID	processed_;
    DataPack::FullID	dpfid_;
    void		fillChoices();
    void		selChg(CallBacker*);
};


class mExpUiAttrib uiAttrDescEd : public uiGroup
{ mODTextTranslationClass(uiAttrDescEd)
public:
			uiAttrDescEd(uiParent*,bool is2d,const HelpKey&);
    virtual		~uiAttrDescEd();

    // Virtual operations in the host's slot order.
    virtual void	getEvalParams(TypeSet<EvalParam>&) const	{}
    virtual const char*	attribName() const			= 0;
    virtual bool	setParameters(const Attrib::Desc&)		{ return true; }
    virtual bool	getParameters(Attrib::Desc&)			{ return true; }
    virtual bool	setInput(const Attrib::Desc&)			{ return true; }
    virtual bool	getInput(Attrib::Desc&)				{ return true; }
    virtual bool	setOutput(const Attrib::Desc&)			{ return true; }
    virtual bool	getOutput(Attrib::Desc&);
    virtual int		getOutputIdx(float val) const	{ return mNINT32(val); }
    virtual float	getOutputValue(int idx) const	{ return float(idx); }

    // The editor frame's own calls: fill from a description (name check,
    // parameters, inputs, output) and write back.
    bool		setDesc(const Attrib::Desc&);
    bool		commit(Attrib::Desc&);

    // Also the set the input fields offer.
    void		setDescSet(Attrib::DescSet*);
    Attrib::DescSet*	descSet() const		{ return ads_; }
    bool		is2D() const		{ return is2d_; }
    const HelpKey&	helpKey() const		{ return helpkey_; }
    void		setDisplayName( const char* nm ) { dispname_ = nm; }
    const char*		displayName() const	{ return dispname_.buf(); }
    void		setDomainType( int t )	{ domtyp_ = t; }
    void		setDimensionType( int t ) { dimtyp_ = t; }
    int			domainType() const	{ return domtyp_; }
    int			dimensionType() const	{ return dimtyp_; }
    TypeSet<DataPack::FullID>& dpfids()		{ return dpfids_; }
    const TypeSet<DataPack::FullID>& dpfids() const { return dpfids_; }
    ChangeTracker&	changeTracker()		{ return chtr_; }
    void		setChangeTracker( const ChangeTracker& c ) { chtr_ = c; }

    uiAttrSel*		createInpFld(bool is2d,
				     const uiString& lbl=uiString("Input Data"));
    bool		putInp(uiAttrSel*,const Attrib::Desc&,int inpnr);
    bool		fillInp(uiAttrSel*,Attrib::Desc&,int inpnr);
    // Selects the output and records a change of it.
    void		fillOutput(Attrib::Desc&,int selout);
    uiString		zDepLabel(const uiString& pre,const uiString& post) const;
    static const char*	timegatestr()		{ return "Time gate"; }
    static const char*	stepoutstr()		{ return "Stepout"; }
    DataPack::FullID	getInputDPID(const uiAttrSel*) const;
    // A new stored-data description of the input's data pack (reference
    // count 0), or null.
    Attrib::Desc*	getInputDescFromDP(const uiAttrSel*) const;

protected:
    bool		is2d_;
    HelpKey		helpkey_;
    Attrib::DescSet*	ads_ = nullptr;
    TypeSet<DataPack::FullID> dpfids_;
    BufferString	dispname_;
    int			domtyp_ = 0;
    int			dimtyp_ = 0;
    ChangeTracker	chtr_;
    ObjectSet<uiAttrSel> inpflds_;
};
