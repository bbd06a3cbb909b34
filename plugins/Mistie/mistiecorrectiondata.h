#pragma once
// One correction per data set (2D line, "3D" horizon data or "3D_" + a 3D
// seismic data set's name): a Z shift in display Z units, a phase rotation
// in degrees and an amplitude scalar. Also the solver that makes them from a
// tie table.

#include "mistiemod.h"
#include "bufstringset.h"
#include "typeset.h"

class MistieData;

class mExpMistie MistieCorrectionData
{
public:
			MistieCorrectionData();
			MistieCorrectionData(const MistieCorrectionData&);
    MistieCorrectionData& operator=(const MistieCorrectionData&);
			~MistieCorrectionData();

    int			size() const		{ return names_.size(); }
    void		erase();

    // "3D" finds the first entry named "3D" or starting with "3D_"; any
    // other name only itself (case-sensitive). -1 when absent.
    int			getIndex(const char* name) const;
    // Outputs 0, 0, 1 and false when absent.
    bool		get(const char* name,float& zcor,float& phasecor,
			    float& ampcor) const;

    // Neutral values (0, 0, 1, "") for an index out of range.
    float		getZCor(int idx) const;
    float		getPhaseCor(int idx) const;
    float		getAmpCor(int idx) const;
    BufferString	getDataName(int idx) const;

    // Exact names; a missing entry is appended with the other values
    // neutral.
    void		set(const char* name,float zcor,float phasecor,
			    float ampcor);
    void		setZCor(const char* name,float);
    void		setPhaseCor(const char* name,float);
    void		setAmpCor(const char* name,float);
    // Ignored for an index out of range.
    void		setZCor(int idx,float);
    void		setPhaseCor(int idx,float);
    void		setAmpCor(int idx,float);
    void		setDataName(int idx,const char*);

    // Damped iterative averaging of the tie residuals per line; reference
    // lines stay neutral. Only ties with quality > 0 and >= minquality and
    // finite values take part. Returns the final RMS mistie (0 without a
    // usable tie).
    float		computeZCor(const MistieData&,
				    const BufferStringSet& reflines,
				    float minquality,int maxiter,float damping,
				    float minchange);
    float		computePhaseCor(const MistieData&,
					const BufferStringSet& reflines,
					float minquality,int maxiter,
					float damping,float minchange);
    float		computeAmpCor(const MistieData&,
				      const BufferStringSet& reflines,
				      float minquality,int maxiter,
				      float damping,float minchange);
    // Iterations of the last solve.
    int			nrIterations() const	{ return nriters_; }

    // A parameter file without type header: key = data name, value = the
    // three numbers. Non-finite values are refused.
    bool		write(const char* fnm) const;
    // All or nothing: a failure keeps the entries. Refused, naming the file
    // and the entry: values that are not three finite numbers, amplitude
    // scalars not above 0, one name with two different rows.
    bool		read(const char* fnm);
    // False, naming fnm and the entry, when a Z shift is not below maxabs
    // (display Z units), the length of the traces to correct.
    bool		checkZShifts(float maxabs,const char* fnm) const;
    const BufferString&	errMsg() const		{ return errmsg_; }

    static const char*	defDirStr()		{ return "Misc"; }
    static const char*	extStr()		{ return "miscor"; }
    static const char*	filtStr()		{ return "*.miscor"; }

protected:
    BufferStringSet	names_;
    TypeSet<float>	zcor_;
    TypeSet<float>	phasecor_;
    TypeSet<float>	ampcor_;
    int			nriters_ = 0;
    mutable BufferString errmsg_;

    int			exactIndex(const char*) const;
    void		append(const char*,float,float,float);
};
