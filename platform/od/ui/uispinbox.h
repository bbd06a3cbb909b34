#pragma once
// Spin boxes. With d decimals the value, minimum and maximum are rounded to
// d decimals (halves away from zero), as the Qt spin box does; setValue
// clamps into [min, max]; with snapping on the value goes to the nearest
// min + k*step inside the range.

#include "uigroup.h"
#include "ranges.h"

class uiLabel;

class mExpUi uiSpinBox : public uiObject
{
public:
			uiSpinBox(uiParent*,int nrdecimals=0,
				  const char* nm="Spin box");

    // Fires valueChanged when the value changes.
    void		setValue(int);
    void		setValue(float);
    void		setValue(double);
    int			getIntValue() const;
    float		getFValue() const	{ return float(value_); }
    double		getDValue() const	{ return value_; }

    void		setInterval(const StepInterval<int>&);
    void		setInterval(const StepInterval<float>&);
    void		setInterval(const StepInterval<double>&);
    void		setInterval( int start, int stop, int step=1 )
			{ setInterval( StepInterval<int>(start,stop,step) ); }
    StepInterval<double> getInterval() const
			{ return StepInterval<double>( min_, max_, step_ ); }
    void		setMinValue(double);
    void		setMaxValue(double);
    double		minValue() const	{ return min_; }
    double		maxValue() const	{ return max_; }
    void		setStep(double step,bool snap=false);
    double		step() const		{ return step_; }
    bool		snapping() const	{ return snap_; }
    void		setNrDecimals(int);
    int			nrDecimals() const	{ return nrdec_; }
    void		setPrefix( const uiString& s )	{ prefix_ = s; viewChanged(); }
    void		setSuffix( const uiString& s )	{ suffix_ = s; viewChanged(); }
    void		setSpecialValueText( const char* s ) { specialtxt_ = s; viewChanged(); }
    // As a user's arrow clicks.
    void		stepBy(int nrsteps);

    // The value this box would hold after setValue(v).
    double		acceptedValue(double v) const;

    Notifier<uiSpinBox>	valueChanged;
    Notifier<uiSpinBox>	valueChanging;

protected:
    double		value_ = 0;
    double		min_ = 0;
    double		max_ = 99;
    double		step_ = 1;
    bool		snap_ = false;
    int			nrdec_;
    uiString		prefix_, suffix_;
    BufferString	specialtxt_;

    double		rounded(double) const;
    void		setNewValue(double);
    QWidget*		createView(QWidget*) override;
    void		syncView() override;
};


class mExpUi uiLabeledSpinBox : public uiGroup
{
public:
			uiLabeledSpinBox(uiParent*,const uiString& label,
					 int nrdecimals=0,const char* nm=nullptr);
    uiSpinBox*		box()			{ return sb_; }
    const uiSpinBox*	box() const		{ return sb_; }
    uiLabel*		label()			{ return lbl_; }
protected:
    uiSpinBox*		sb_;
    uiLabel*		lbl_;
    uiBaseObject*	alignLabel() const override	{ return lbl_; }
};
