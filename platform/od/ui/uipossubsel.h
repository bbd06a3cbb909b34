/*
 * Declares two field groups that turn user input into survey positions: a range selection giving a
 * TrcKeyZSampling and a step-out giving a BinID. Each is configured once, through a Setup passed
 * to its constructor, and then reports later changes through a single notifier.
 */
#pragma once
// Area (and Z) subselection and the step-out field.

#include "uigroup.h"
#include "trckeysampling.h"

class uiGenInput;

class mExpUi uiPosSubSel : public uiGroup
{ mODTextTranslationClass(uiPosSubSel)
public:
    // Choice type 2: the area only (no polygon, no table).
    enum ChoiceType	{ All=0, OnlySeisTypes=1, RangewiseOnly=2, VolumeTypes=3 };
    // The setters return the object itself, so a temporary can be filled in one expression; the
    // group keeps its own copy in setup_.
    class Setup
    {
    public:
			Setup( bool is2d=false, bool withz=false )
			    : is2d_(is2d), withz_(withz)	{}
	Setup&		seltxt( const uiString& t ) { seltxt_ = t; return *this; }
	Setup&		choicetype( int c ) { choicetype_ = c; return *this; }
	Setup&		choicetype( ChoiceType c ) { choicetype_ = int(c); return *this; }
	bool		is2d_;
	bool		withz_;
	uiString	seltxt_ = uiString("Area subselection");
	int		choicetype_ = All;
    };
			uiPosSubSel(uiParent*,const Setup&);
			~uiPosSubSel();

    // The chosen area (and Z range); the whole survey by default.
    TrcKeyZSampling	envelope() const;
    // With notify false the fields change but selChange stays silent.
    void		setInput(const TrcKeyZSampling&,bool notify=true);
    void		setToAll();
    bool		isAll() const;
    const Setup&	setup() const		{ return setup_; }
    void		setSensitive(bool) override;
    uiGenInput*		inlFld()		{ return inlfld_; }
    uiGenInput*		crlFld()		{ return crlfld_; }
    // Null unless the setup had withz_ set, so test it before use.
    uiGenInput*		zFld()			{ return zfld_; }
    Notifier<uiPosSubSel> selChange;
protected:
    Setup		setup_;
    uiGenInput*		inlfld_;
    // Also made in 2D, where it is just not displayed.
    uiGenInput*		crlfld_;
    uiGenInput*		zfld_ = nullptr;
    void		fldChg(CallBacker*);
};


class mExpUi uiStepOutSel : public uiGroup
{ mODTextTranslationClass(uiStepOutSel)
public:
    class Setup
    {
    public:
			Setup( bool is2d=false ) : is2d_(is2d)	{}
	Setup&		seltxt( const uiString& t ) { seltxt_ = t; return *this; }
	Setup&		lbls( const char* a, const char* b )
			{ lbl1_ = a; lbl2_ = b; return *this; }
	Setup&		allowneg( bool yn )	{ allowneg_ = yn; return *this; }
	bool		is2d_;
	uiString	seltxt_ = uiString("Stepout");
	BufferString	lbl1_ = "Stepout Inl";
	BufferString	lbl2_ = "Stepout Crl";
	// When false, both fields have 0 as their lower limit.
	bool		allowneg_ = false;
    };
			uiStepOutSel(uiParent*,const Setup&);
			uiStepOutSel(uiParent*,bool is2d,
				     const uiString& seltxt=uiString("Stepout"));
			~uiStepOutSel();
    BinID		getBinID() const;
    void		setBinID(const BinID&);
    // True takes the first field, false the second.
    int			val( bool dir1 ) const;
    void		setVal(bool dir1,int);
    // In 2D only the trace direction shows.
    void		displayFld2(bool);
    uiGenInput*		field()			{ return fld_; }
    Notifier<uiStepOutSel> valueChanged;
protected:
    Setup		setup_;
    uiGenInput*		fld_;
    void		fldChg(CallBacker*);
};
