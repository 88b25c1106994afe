#include "fit/LevenbergMarquardt.h"

#include <gsl/gsl_blas.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_multifit_nlinear.h>

#include <limits>
#include <new>
#include <stdexcept>

namespace {

// GSL's own tolerance on the cost's relative decrease; its driver does not
// use it for the trust-region methods, but takes one.
constexpr double kCostTolerance = 0.0;

void turnGslAbortOff() {
    static const bool off = [] {
        gsl_set_error_handler_off();
        return true;
    }();
    (void)off;
}

std::span<const double> asSpan(const gsl_vector *vector) { return {vector->data, vector->size}; }

int residualsOf(const gsl_vector *x, void *problem, gsl_vector *f) {
    static_cast<const LeastSquaresProblem *>(problem)->residuals(asSpan(x), std::span<double>(f->data, f->size));
    return GSL_SUCCESS;
}

int jacobianOf(const gsl_vector *x, void *problem, gsl_matrix *jacobian) {
    // A matrix GSL allocates for n × p has rows of exactly p doubles.
    if (jacobian->tda != jacobian->size2) return GSL_EBADLEN;
    const std::span<double> entries(jacobian->data, jacobian->size1 * jacobian->size2);
    return static_cast<const LeastSquaresProblem *>(problem)->jacobian(asSpan(x), entries) ? GSL_SUCCESS : GSL_EDOM;
}

} // namespace

class LevenbergMarquardt::Workspace {
public:
    Workspace(const gsl_multifit_nlinear_parameters &parameters, std::size_t n, std::size_t p)
        : workspace_(gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &parameters, n, p)) {
        if (!workspace_) throw std::bad_alloc();
    }
    ~Workspace() { gsl_multifit_nlinear_free(workspace_); }
    Workspace(const Workspace &) = delete;
    Workspace &operator=(const Workspace &) = delete;
    gsl_multifit_nlinear_workspace *get() const { return workspace_; }

private:
    gsl_multifit_nlinear_workspace *workspace_;
};

LevenbergMarquardt::LevenbergMarquardt(const LeastSquaresProblem &problem) : problem_(problem) {
    turnGslAbortOff();
    if (problem.parameterCount == 0 || problem.residualCount < problem.parameterCount)
        throw std::invalid_argument("a least-squares problem needs at least as many residuals as parameters");
    gsl_multifit_nlinear_parameters parameters = gsl_multifit_nlinear_default_parameters();
    parameters.trs = gsl_multifit_nlinear_trs_lmaccel;
    parameters.scale = gsl_multifit_nlinear_scale_more;
    parameters.solver = gsl_multifit_nlinear_solver_qr;
    workspace_ = std::make_unique<Workspace>(parameters, problem.residualCount, problem.parameterCount);
}

LevenbergMarquardt::~LevenbergMarquardt() = default;

MinimiserRun LevenbergMarquardt::run(std::span<const double> start, std::size_t maxIterations) {
    gsl_multifit_nlinear_fdf fdf{};
    fdf.f = residualsOf;
    fdf.df = jacobianOf;
    fdf.fvv = nullptr;
    fdf.n = problem_.residualCount;
    fdf.p = problem_.parameterCount;
    // GSL takes the parameters as void * but only passes them back to the callbacks, which read them.
    fdf.params = const_cast<LeastSquaresProblem *>(&problem_);

    const gsl_vector_const_view startView = gsl_vector_const_view_array(start.data(), start.size());
    MinimiserRun run;
    if (gsl_multifit_nlinear_init(&startView.vector, &fdf, workspace_->get()) != GSL_SUCCESS) {
        run.x.assign(start.begin(), start.end());
        run.cost = std::numeric_limits<double>::infinity();
        return run;
    }
    int info = 0;
    const int status = gsl_multifit_nlinear_driver(maxIterations, kStepTolerance, kGradientTolerance, kCostTolerance,
                                                   nullptr, nullptr, &info, workspace_->get());
    const std::span<const double> x = asSpan(gsl_multifit_nlinear_position(workspace_->get()));
    run.x.assign(x.begin(), x.end());
    const gsl_vector *f = gsl_multifit_nlinear_residual(workspace_->get());
    const double norm = gsl_blas_dnrm2(f);
    run.cost = norm * norm;
    run.iterations = static_cast<int>(gsl_multifit_nlinear_niter(workspace_->get()));
    // When no step from the start lowers the cost (info GSL_ENOPROG), the start
    // is already a minimum, to rounding; GSL's driver says so as EMAXITER.
    run.converged = status == GSL_SUCCESS || (status == GSL_EMAXITER && info == GSL_ENOPROG);
    return run;
}
