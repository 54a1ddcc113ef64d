// edx/kal_edi_store.hpp — typed writers that store one complete EDI variable
// (shape, domain names, class, components, values) in one call, with the class
// named by an index into kal_edi_class_names; and the reads of a rank-1 double
// variable and of the first variable of a class.
// Every status is 0, the first negative status of a flat call, or -1 for an
// argument outside what the writers accept (class index outside 1..41, a name
// over 131 characters, a size below 1, more than 12 references), with nothing
// written. Values are in column-major order (first index fastest).
// Thread contract: main-thread only.
#pragma once
#include <complex>
#include <optional>
#include <string>
#include <vector>

namespace vexil::edx {

constexpr int kal_edi_class_count = 41;
// Class name of index 1..41 ("" outside).
std::string kal_edi_class_names(int index);

using cplx = std::complex<double>;
using OptText = std::optional<std::string>;
using OptObj = std::optional<int>;

// 1-d writers: the domain name is the given text, else the name of the given
// object (status -1 when it names no object), else none; a name of fewer than
// two characters is no domain name.
void kal_edi_store_complex_1d_array(int d, const std::string& name, int cls, const cplx* values, int n,
                                    int& status, const OptText& domain = {}, const OptObj& obj_no = {});
void kal_edi_store_real_1d_array(int d, const std::string& name, int cls, const double* values, int n,
                                 int& status, const OptText& domain = {}, const OptObj& obj_no = {});
void kal_edi_store_integer_1d_array(int d, const std::string& name, int cls, const int* values, int n,
                                    int& status, const OptText& domain = {}, const OptObj& obj_no = {});
// N-d writers: the domain names are stored when one of them has 2 or more characters.
void kal_edi_store_complex_2d_array(int d, const std::string& name, int cls, const cplx* values, int s1, int s2,
                                    const std::string& d1, const std::string& d2, int& status);
void kal_edi_store_complex_3d_array(int d, const std::string& name, int cls, const cplx* values, int s1, int s2,
                                    int s3, const std::string& d1, const std::string& d2, const std::string& d3,
                                    int& status);
void kal_edi_store_complex_4d_array(int d, const std::string& name, int cls, const cplx* values, int s1, int s2,
                                    int s3, int s4, const std::string& d1, const std::string& d2,
                                    const std::string& d3, const std::string& d4, int& status);
void kal_edi_store_real_2d_array(int d, const std::string& name, int cls, const double* values, int s1, int s2,
                                 const std::string& d1, const std::string& d2, int& status);
void kal_edi_store_real_3d_array(int d, const std::string& name, int cls, const double* values, int s1, int s2,
                                 int s3, const std::string& d1, const std::string& d2, const std::string& d3,
                                 int& status);
void kal_edi_store_integer_2d_array(int d, const std::string& name, int cls, const int* values, int s1, int s2,
                                    const std::string& d1, const std::string& d2, int& status);
// Texts without their trailing blanks, one unnamed string component.
void kal_edi_store_strings(int d, const std::string& name, int cls, const std::vector<std::string>& texts, int n,
                           int& status);
// The integers first..last, staged in the integer scratch array (status 1 when
// it cannot be borrowed; it is given back on every path).
void kal_edi_store_integer_range(int d, const std::string& name, int cls, int first, int last, int& status);
// Shape, domain names, class and one unnamed component of type_id; no values.
void kal_edi_create_matrix(int d, const std::string& name, int cls, int rank, const std::vector<int>& sizes,
                           int type_id, const std::vector<std::string>& domains, int& status);
// Rank 0, n references and the three attributes of a field container.
void kal_edi_store_container(int d, const std::string& name, int cls, const std::vector<std::string>& refs, int n,
                             int& status);
// Rank 0 with two doubles and two integers, the components named by class indices c1..c4.
void kal_edi_store_composite_2d_2i(int d, const std::string& name, int cls, int c1, double d1, int c2, double d2,
                                   int c3, int i3, int c4, int i4, int& status);
// Rank 0 with n doubles named by class indices; n < 1 gives -1.
void kal_edi_store_simple_doubles(int d, const std::string& name, int cls, int n, const std::vector<int>& names,
                                  const std::vector<double>& values, int& status);

// Reads a rank-1 double variable. status 0; 1 more than one dimension; 2 size
// below 1 (rank 0 gives n = 0); 3 no memory; 4 the values could not be read;
// negative: the status of the size query.
void kal_edi_get_real_1d_array(int d, const std::string& name, int& n, std::vector<double>& values, int& status);
// The first variable (in listing order) whose class equals the class of the
// index, ignoring letter case. status 0; -1 none; 1 more than 160 variables,
// a cut name or a failed class query; negative: the listing's status.
void kal_edi_find_variable_from_class(int d, int cls, std::string& var_name, int& status);

}  // namespace vexil::edx
