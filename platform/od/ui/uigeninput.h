/*
 * Splits a form input into a description of its data and the field that shows it. DataInpSpec
 * keeps texts, names and limits per element; its subclasses add typed constructors and setters but
 * no data members. A caller builds a spec, refines it with the chained setters and hands it to
 * uiGenInput, which takes up to three of them by const reference. The field numbers its elements
 * in one run across these inputs, and two parallel index vectors lead from an element back to its
 * spec.
 */
#pragma once
// The general input field: a label (or check box) and one or more
// elements, described by data input descriptions. Elements are objects of
// their own, named by their description ("Inl Start", "Z stop", ...), so
// tests can type into them.

#include "uigroup.h"
#include "ranges.h"

class uiCheckBox;
class uiLabel;

class mExpUi DataInpSpec
{
public:
    // The order has no meaning here, but the tests below do: isNumber() names the types that are
    // not numbers, so a type added here counts as a number until it is excluded there, while
    // isIntType() has to name each integer type.
    enum Type		{ intTp, floatTp, doubleTp, stringTp, stringListTp,
			  boolTp, intIntervalTp, floatIntervalTp,
			  doubleIntervalTp };

			// This leaves the class without a default constructor, so each subclass constructor
			// has to pass on a type and an element count.
			DataInpSpec(Type,int nrelems);
    // Virtual because specs are held through base pointers, as in uiGenInput::specs_; deleting a
    // subclass object that way needs it.
    virtual		~DataInpSpec()		{}
    // Returns a new object that the caller has to delete or hand on. A subclass without its own
    // override would be copied as a plain DataInpSpec.
    virtual DataInpSpec* clone() const	{ return new DataInpSpec(*this); }

    Type		type() const		{ return type_; }
    // vals_ sets the element count, and text() and defaultText() both check their index against
    // it. defs_ must therefore never be shorter than vals_.
    int			nElems() const		{ return int(vals_.size()); }
    bool		isNumber() const
			{ return type_!=stringTp && type_!=stringListTp
			      && type_!=boolTp; }
    bool		isIntType() const
			{ return type_==intTp || type_==intIntervalTp; }

    DataInpSpec&	setName(const char*,int idx=0);
    const char*		name( int idx=0 ) const;
    // Limits of an element; idx -1: of all. Values set are clamped in.
    DataInpSpec&	setLimits(const StepInterval<double>&,int idx=-1);
    bool		hasLimits( int idx ) const;
    StepInterval<double> limits(int idx) const;
    // Decimals shown (and rounded to); -1 for the shortest exact form.
    DataInpSpec&	setNrDecimals( int n )	{ nrdec_ = n; return *this; }
    int			nrDecimals() const	{ return nrdec_; }

    // Element values as text (empty for undefined).
    const char*		text( int idx=0 ) const
			{ return idx>=0 && idx<nElems() ? vals_[idx].buf() : ""; }
    void		setText(const char*,int idx=0);
    // An index outside 0 to nElems()-1 gives the empty string, just like an undefined element, so
    // the result alone can't tell the two apart. The pointer refers to the spec's own string: copy
    // the text before changing that element or dropping the spec.
    const char*		defaultText( int idx=0 ) const
			{ return idx>=0 && idx<nElems() ? defs_[idx].buf() : ""; }
    void		setDefaultText(const char*,int idx=0);
    // Number text of the type's semantics (rounded, clamped).
    BufferString	numberText(double,int idx) const;

    const BufferStringSet& strings() const	{ return strings_; }
    const uiString&	trueText() const	{ return truetxt_; }
    const uiString&	falseText() const	{ return falsetxt_; }
    bool		hasStep() const		{ return withstep_; }

protected:
    Type		type_;
    // Parallel vectors with limits_ and haslimits_: the same index means the same element in each,
    // so they have to be resized together.
    std::vector<BufferString> vals_, defs_, names_;
    // Kept as double for each type. Every 32-bit int fits exactly, but a float keeps its rounding:
    // 0.1f turns into about 0.1000000015, not 0.1.
    std::vector<StepInterval<double>> limits_;
    std::vector<bool>	haslimits_;
    int			nrdec_ = -1;
    BufferStringSet	strings_;
    uiString		truetxt_, falsetxt_;
    bool		withstep_ = false;
};


class mExpUi IntInpSpec : public DataInpSpec
{
public:
			IntInpSpec(int val=mUdf(int));
			IntInpSpec(int val,int minval,int maxval,int step=1);
    // The setLimits() overloads here hide the one of DataInpSpec. They return IntInpSpec&, whereas
    // setName() and setNrDecimals() return DataInpSpec&, so in a chain the integer limits must
    // come first.
    IntInpSpec&		setLimits(const Interval<int>&);
    IntInpSpec&		setLimits(const StepInterval<int>&);
    DataInpSpec*	clone() const override	{ return new IntInpSpec(*this); }
};

class mExpUi FloatInpSpec : public DataInpSpec
{
public:
			FloatInpSpec(float val=mUdf(float));
			// With the default step of 1, limits of 0 to 1 have just their two ends on a step;
			// pass a smaller step for anything finer.
			FloatInpSpec(float val,float minval,float maxval,
				     float step=1);
    FloatInpSpec&	setLimits(const Interval<float>&);
    FloatInpSpec&	setLimits(const StepInterval<float>&);
    DataInpSpec*	clone() const override	{ return new FloatInpSpec(*this); }
};

class mExpUi DoubleInpSpec : public DataInpSpec
{
public:
			DoubleInpSpec(double val=mUdf(double));
    DoubleInpSpec&	setLimits(const Interval<double>&);
    DataInpSpec*	clone() const override	{ return new DoubleInpSpec(*this); }
};

class mExpUi StringInpSpec : public DataInpSpec
{
public:
			StringInpSpec(const char* s=nullptr);
    DataInpSpec*	clone() const override	{ return new StringInpSpec(*this); }
};

class mExpUi StringListInpSpec : public DataInpSpec
{
public:
			StringListInpSpec(const BufferStringSet& s=BufferStringSet());
			// No count is passed, so the end of the array has to be recognisable from its
			// contents.
			StringListInpSpec(const char** s);
			StringListInpSpec(const std::vector<uiString>&);
    StringListInpSpec&	setValue(int idx);
    DataInpSpec*	clone() const override { return new StringListInpSpec(*this); }
};

class mExpUi BoolInpSpec : public DataInpSpec
{
public:
			BoolInpSpec(bool yn,const uiString& truetxt=uiStrings::sYes(),
				    const uiString& falsetxt=uiStrings::sNo(),
				    bool isset=true);
    DataInpSpec*	clone() const override	{ return new BoolInpSpec(*this); }
};

class mExpUi IntInpIntervalSpec : public DataInpSpec
{
public:
			IntInpIntervalSpec(bool withstep=false);
			IntInpIntervalSpec(const Interval<int>&);
			IntInpIntervalSpec(const StepInterval<int>&);
    IntInpIntervalSpec& setLimits(const StepInterval<int>&,int idx=-1);
    IntInpIntervalSpec& setLimits(const Interval<int>&,int idx=-1);
    IntInpIntervalSpec& setValue(const StepInterval<int>&);
    IntInpIntervalSpec& setValue(const Interval<int>&);
    DataInpSpec*	clone() const override { return new IntInpIntervalSpec(*this); }
};

class mExpUi FloatInpIntervalSpec : public DataInpSpec
{
public:
			FloatInpIntervalSpec(bool withstep=false);
			FloatInpIntervalSpec(const Interval<float>&);
			FloatInpIntervalSpec(const StepInterval<float>&);
    FloatInpIntervalSpec& setLimits(const StepInterval<float>&,int idx=-1);
    FloatInpIntervalSpec& setLimits(const Interval<float>&,int idx=-1);
    DataInpSpec*	clone() const override { return new FloatInpIntervalSpec(*this); }
};

class mExpUi DoubleInpIntervalSpec : public DataInpSpec
{
public:
			// There is no setLimits() in this class, so the base version taking a
			// StepInterval<double> stays visible. It returns DataInpSpec&.
			DoubleInpIntervalSpec(bool withstep=false);
			DoubleInpIntervalSpec(const Interval<double>&);
			DoubleInpIntervalSpec(const StepInterval<double>&);
    DataInpSpec*	clone() const override { return new DoubleInpIntervalSpec(*this); }
};


// Element of a yes/no input: two choices.
class mExpUi uiGenInputBoolFld : public uiObject
{
public:
			uiGenInputBoolFld(uiParent*,const uiString& truetxt,
					  const uiString& falsetxt,bool yn,
					  const char* nm);
    // Answers from yn_ and not from the widget, so it also works before a view exists.
    bool		getBoolValue() const	{ return yn_; }
    void		setValue(bool);
    const uiString&	trueText() const	{ return truetxt_; }
    const uiString&	falseText() const	{ return falsetxt_; }
    Notifier<uiGenInputBoolFld> valueChanged;
protected:
    bool		yn_;
    uiString		truetxt_, falsetxt_;
    QWidget*		createView(QWidget*) override;
    void		syncView() override;
};


class mExpUi uiGenInput : public uiGroup
{ mODTextTranslationClass(uiGenInput)
public:
			uiGenInput(uiParent*,const uiString& label,
				   const DataInpSpec&);
			uiGenInput(uiParent*,const uiString& label,
				   const DataInpSpec&,const DataInpSpec&);
			uiGenInput(uiParent*,const uiString& label,
				   const DataInpSpec&,const DataInpSpec&,
				   const DataInpSpec&);
			// A string field.
			uiGenInput(uiParent*,const uiString& label,
				   const char* txt=nullptr);
			~uiGenInput();

    int			nrElements() const	{ return elems_.size(); }
    // Returns null for an index out of range, so check the result before use.
    uiObject*		element( int idx )
			{ return elems_.validIdx(idx) ? elems_[idx] : nullptr; }
    // Takes an element index over the whole field, not an input index; the two differ as soon as
    // an input has more than one element.
    const DataInpSpec*	inputSpec(int elemidx) const;

    // Empty or non-number elements read as undefined.
    int			getIntValue(int idx=0) const;
    float		getFValue(int idx=0) const;
    double		getDValue(int idx=0) const;
    bool		getBoolValue(int idx=0) const;
    const char*		text(int idx=0) const;
    bool		isUndef(int idx=0) const;
    Interval<int>	getIInterval() const;
    StepInterval<int>	getIStepInterval() const;
    Interval<float>	getFInterval() const;
    StepInterval<float>	getFStepInterval() const;
    Interval<double>	getDInterval() const;
    StepInterval<double> getDStepInterval() const;

    // From code; each changed element fires valueChanged. Numbers follow the
    // element's decimals and limits; undefined empties the element.
    void		setValue(int,int idx=0);
    void		setValue(float,int idx=0);
    void		setValue(double,int idx=0);
    // A char pointer passed to setValue() would end up in this overload, because pointers convert
    // to bool. Text therefore has a method with its own name, setText().
    void		setValue(bool,int idx=0);
    void		setValue(const Interval<int>&);
    void		setValue(const StepInterval<int>&);
    void		setValue(const Interval<float>&);
    void		setValue(const StepInterval<float>&);
    void		setValue(const Interval<double>&);
    void		setValue(const StepInterval<double>&);
    void		setText(const char*,int idx=0);
    void		setEmpty();
    void		setLimits(const StepInterval<float>&,int idx=-1);
    void		setLimits(const StepInterval<int>&,int idx=-1);
    // specidx counts inputs, not elements: after an interval of two elements, the next input has
    // specidx 1 while its element has index 2.
    void		newSpec(const DataInpSpec&,int specidx);

    void		setTitleText(const uiString&);
    const uiString&	titleText() const	{ return label_; }
    void		displayField(bool yn=true,int elemidx=-1);
    using uiBaseObject::setSensitive;
    // The using line above keeps the inherited setSensitive() visible, which this overload would
    // otherwise hide. elemidx has no default, so that a call with yn alone goes to the inherited
    // one.
    void		setSensitive(bool yn,int elemidx);
    void		setReadOnly(bool yn=true,int elemidx=-1);

    void		setWithCheck(bool yn=true);
    bool		isCheckable() const	{ return checkbox_; }
    void		setChecked(bool);
    bool		isChecked() const;

    Notifier<uiGenInput> valueChanged;
    Notifier<uiGenInput> checked;
    Notifier<uiGenInput> updateRequested;

protected:
    uiString		label_;
    ObjectSet<DataInpSpec> specs_;
    ObjectSet<uiObject>	elems_;
    // Example: an interval of two elements followed by a single number gives elemspec_ 0,0,1 and
    // elemsub_ 0,1,0. Element 2 is then element 0 of input 1.
    std::vector<int>	elemspec_;	// input index of each element
    std::vector<int>	elemsub_;	// element index within its input
    uiLabel*		labelobj_ = nullptr;
    // The check box stands in the label's place.
    uiBaseObject*	alignLabel() const override;
    uiCheckBox*		checkbox_ = nullptr;
    // Held apart from the check box and true from the start, so there is a state even while
    // checkbox_ is null.
    bool		checked_ = true;

    // Takes pointers so that one, two or three specs can go through the same code. The specs
    // passed in are often temporaries, so the pointers must not be kept after construction.
    void		init(const std::vector<const DataInpSpec*>&);
    void		makeElements();
    void		elemChg(CallBacker*);
    void		retPressed(CallBacker*);
    void		checkChg(CallBacker*);
    // Int and float values widen to double without loss, but the undefined value differs by type,
    // so it has to be recognised before the conversion.
    void		setNumber(double,int idx);
    void		updateSensitivity();
    // Does no range check: idx must lie within 0 to nrElements()-1, and elemspec_ must already be
    // filled.
    const DataInpSpec&	specOf( int idx ) const
			{ return *specs_[elemspec_[idx]]; }
};
