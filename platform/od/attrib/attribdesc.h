#pragma once
// An attribute description: the attribute's name, its parameters, inputs
// (other descriptions) and outputs, the selected output and the user's name
// for it. Reference counted; lives in a DescSet, or as a template in PF().

#include "attribparam.h"
#include "multiid.h"
#include "refcount.h"
#include "uistring.h"

namespace Attrib
{

class Desc;
class DescSet;
class Provider;

typedef void (*DescUpdater)(Desc&);
typedef Provider* (*ProviderCreater)(Desc&);
// An attribute's own check of its values (limits that depend on the survey
// or on other parameters); false with a message.
typedef bool (*DescChecker)(const Desc&,uiString& errmsg);


// Id of a description within its set; -1 is undefined.
class mExpAttrib DescID
{
public:
			DescID() : id_(-1)		{}
    explicit		DescID( int id ) : id_(id)	{}
    static DescID	undef()			{ return DescID(); }
    int			asInt() const		{ return id_; }
    bool		isValid() const		{ return id_ >= 0; }
    bool		isUdf() const		{ return !isValid(); }
    bool		operator==( const DescID& o ) const { return id_==o.id_; }
    bool		operator!=( const DescID& o ) const { return id_!=o.id_; }
    bool		operator<( const DescID& o ) const { return id_<o.id_; }
protected:
    int			id_;
};


class mExpAttrib InputSpec
{
public:
			InputSpec( const char* d, bool enabled )
			    : desc_(d), enabled_(enabled)	{}
    const char*		getDesc() const		{ return desc_.buf(); }
    bool		isEnabled() const	{ return enabled_; }
    bool		operator==( const InputSpec& o ) const
			{ return desc_==o.desc_ && enabled_==o.enabled_; }

    BufferString	desc_;
    bool		enabled_;
};


class mExpAttrib Desc : public RefCount::Referenced
{
public:
    enum Locality	{ SingleTrace=0, PossiblyMultiTrace=1, MultiTrace=2 };

			Desc(const char* attribname,DescUpdater updatedesc=nullptr,
			     DescUpdater updatedefaults=nullptr);
    // Deep copy: parameters with their values, defaults, limits and flags;
    // the inputs point to the same descriptions; no set.
			Desc(const Desc&);

    const char*		attribName() const	{ return attribname_.buf(); }
    const char*		userRef() const		{ return userref_.buf(); }
    void		setUserRef( const char* s ) { userref_ = s; }
    bool		isHidden() const	{ return hidden_; }
    void		setHidden( bool yn )	{ hidden_ = yn; }
    Locality		locality() const	{ return locality_; }
    void		setLocality( Locality l ) { locality_ = l; }
    void		setLocality( int l )	{ locality_ = Locality(l); }
    bool		isSingleTrace() const	{ return locality_==SingleTrace; }

    DescSet*		descSet() const		{ return descset_; }
    void		setDescSet( DescSet* s ) { descset_ = s; }
    bool		is2D() const;
    DescID		id() const;

    // Parameters: the description owns them.
    void		addParam(Param*);
    int			nrParams() const	{ return params_.size(); }
    Param*		getParam( int idx )	{ return params_[idx]; }
    const Param*	getParam( int idx ) const { return params_[idx]; }
    Param*		getParam(const char* key);
    const Param*	getParam(const char* key) const;
    ValParam*		getValParam(const char* key);
    const ValParam*	getValParam(const char* key) const;
    void		setParamEnabled(const char* key,bool yn=true);
    bool		isParamEnabled(const char* key) const;
    void		setParamRequired(const char* key,bool yn=true);

    // Inputs: their InputSpecs and the descriptions connected to them.
    void		addInput(const InputSpec&);
    void		removeInputs();
    int			nrInputs() const	{ return inputspecs_.size(); }
    const InputSpec&	inputSpec( int idx ) const { return inputspecs_[idx]; }
    InputSpec&		inputSpec( int idx )	{ return inputspecs_[idx]; }
    bool		setInput(int inp,const Desc*);
    Desc*		getInput(int inp);
    const Desc*		getInput(int inp) const;

    // Outputs, each with a data type (the collection uses 7, unknown).
    void		addOutputDataType(int datatype);
    void		setNrOutputs(int datatype,int nr);
    void		removeOutputs();
    int			nrOutputs() const	{ return outputtypes_.size(); }
    int			dataType( int out ) const
			{ return outputtypes_.validIdx(out) ? outputtypes_[out] : 7; }
    void		selectOutput( int out )	{ seloutput_ = out; }
    int			selectedOutput() const	{ return seloutput_; }

    // The stored-data description ("Storage"): its "id" names the data set.
    static const char*	sKeyStorage()		{ return "Storage"; }
    static const char*	sKeyID()		{ return "id"; }
    bool		isStored() const;
    MultiID		getStoredID() const;
    BufferString	getStoredIDStr() const;
    static Desc*	createStored(const char* idstr,const char* userref,
				     int nrcomps=1);

    DescUpdater		descUpdater() const	{ return updatedesc_; }
    DescUpdater		defaultsUpdater() const	{ return updatedefaults_; }
    // Runs the attribute's description update (enabling parameters, the
    // number of outputs).
    void		updateParams();
    // Runs the attribute's survey-dependent defaults.
    void		updateDefaults();

    DescChecker		valueChecker() const	{ return checker_; }
    void		setValueChecker( DescChecker c ) { checker_ = c; }
    /* Every enabled parameter holds a value within its meaning: defined
       numbers finite and within the parameter's limits, gates not
       reversed, a choice among the labels; then the attribute's own check.
       An undefined number (the default is used) passes. False with a
       message naming the attribute, the parameter, the value and what is
       allowed. Run on every description before anything is computed. */
    bool		checkValues(uiString& errmsg) const;
    // "<attribute> '<user ref>': parameter '<key>' = <value> is not
    // allowed; allowed: <allowed>"
    uiString		badValueMsg(const char* key,const char* value,
				    const char* allowed) const;
    // What the text of the parameter's value must be ("a whole number",
    // "one of <labels> or its index", ...).
    static BufferString	valueForm(const Param&);

    // Same attribute, parameter values, inputs and selected output.
    bool		isIdenticalTo(const Desc&,bool cmpoutput=true) const;
    // Every enabled input connected and every required parameter defined.
    bool		isSatisfied(uiString* errmsg=nullptr) const;

    // "<attribname> key=value key=value ..." (values quoted when needed).
    BufferString	getDefStr() const;
    // Sets the parameters from a definition whose attribute name must be
    // this one's; unknown keys and bad values fail with a message.
    bool		parseDefStr(const char*,uiString& errmsg);
    // The attribute name of a definition.
    static BufferString	attribNameFromDef(const char*);

protected:
			~Desc();
    BufferString	attribname_;
    BufferString	userref_;
    bool		hidden_ = false;
    Locality		locality_ = PossiblyMultiTrace;
    DescSet*		descset_ = nullptr;
    ObjectSet<Param>	params_;
    TypeSet<InputSpec>	inputspecs_;
    ObjectSet<Desc>	inputs_;
    TypeSet<int>	outputtypes_;
    int			seloutput_ = 0;
    DescUpdater		updatedesc_;
    DescUpdater		updatedefaults_;
    DescChecker		checker_ = nullptr;

    Desc&		operator=(const Desc&) = delete;
};

} // namespace Attrib
