// EDI data model: value types, multi-dimensional arrays and their re-layout,
// iterators, index insertion, files, folders, entry ids and back ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "EDI/File.hpp"
#include "EDI/IOGeneric.hpp"
#include "EDI/MultiIterator.hpp"
#include "EDI/Type.hpp"
#include "EDI/Variable.hpp"
#include "core/clock.hpp"

namespace EDI {
namespace {

using U = std::uint64_t;

// The position in both tables is the type's id, so find() by name, id() and the slot in
// Type::vec() must agree. Inserting a type in the middle would shift every id after it and fail
// here.
TEST(EdiType, RegistryByNameAndId) {
  const char* names[12] = {"void", "bool", "char", "string", "short", "int", "long",
                           "float", "double", "complex", "dcomplex", "structure"};
  // void and structure hold no value of their own and count 0 bytes. string counts the size of the
  // std::string object, whatever the length of its text.
  const std::size_t bytes[12] = {0, 1, 1, sizeof(std::string), 2, 4, 8, 4, 8, 8, 16, 0};
  ASSERT_EQ(Type::vec().size(), 12u);
  for (std::size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(names[i]);
    const Type* t = Type::find(names[i]);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->id(), i);
    EXPECT_EQ(Type::vec()[i], t);
    EXPECT_EQ(t->bytes(), bytes[i]);
    // True for index 3 alone, string, the one type in the table whose elements own memory and so
    // cannot be copied as plain bytes.
    EXPECT_EQ(t->copy_flag(), i == 3);
  }
  EXPECT_EQ(Type::find("dcomplex"), Type_dcomplex);
  EXPECT_EQ(Type::find("DCOMPLEX"), nullptr);
  EXPECT_EQ(Type::find("Double"), nullptr);
  EXPECT_EQ(Type_aggregate->get_name(), "structure");
  EXPECT_EQ(domain_struct_tuples, "ListOfTuples");
  EXPECT_EQ(domain_struct_cartesian_prod, "CartesianProduct");
}

TEST(EdiType, OrderingAndOverlappingStringCopy) {
  int a = 1, b = 2;
  EXPECT_TRUE(Type_int->less(&a, &b));
  EXPECT_FALSE(Type_int->less(&b, &a));
  bool f = false, t = true;
  EXPECT_TRUE(Type_bool->less(&f, &t));
  std::string s1 = "ab", s2 = "abc";
  EXPECT_TRUE(Type_string->less(&s1, &s2));
  std::complex<double> z1(0, 0), z2(1, 1);
  // Complex numbers have no order, so less() answers false even for (0,0) against (1,1).
  EXPECT_FALSE(Type_dcomplex->less(&z1, &z2));
  // Overlapping string copies in both directions keep every element.
  std::string* buf = static_cast<std::string*>(Type_string->alloc(5));
  for (int i = 0; i < 5; ++i) buf[i] = std::string(1, static_cast<char>('a' + i));
  // The four targets overlap the sources by three. Copying from the front would spread "a" over
  // the whole range, so this direction has to start at the back. The buffer is then a, a, b, c, d,
  // and the next copy needs the opposite order.
  Type_string->copy(buf + 1, buf, 4);  // target after source
  EXPECT_EQ(buf[1] + buf[2] + buf[3] + buf[4], "abcd");
  Type_string->copy(buf, buf + 1, 4);  // target before source
  EXPECT_EQ(buf[0] + buf[1] + buf[2] + buf[3], "abcd");
  // The count must be the one given to alloc(), since each std::string in the buffer has to be
  // destroyed, not only the memory released.
  Type_string->dealloc(buf, 5);
  // Buffers start at zero: a value never set is never heap garbage in a file.
  auto* zc = static_cast<std::complex<float>*>(Type_complex->alloc(3));
  EXPECT_EQ(zc[2], std::complex<float>(0, 0));
  Type_complex->dealloc(zc, 3);
  auto* dv = static_cast<double*>(Type_double->alloc(1000));
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(dv[i], 0.0);
  Type_double->dealloc(dv, 1000);
}

TEST(EdiArray, GrowthRuleCapacities) {
  // (capacity, requested size) -> new capacity.
  struct Row { U cap, size, expect; } rows[] = {{1, 3, 13}, {13, 14, 17}, {17, 40, 50}, {12, 12, 12}, {3, 3, 3},
                                                {30, 39, 40}, {30, 40, 50}};
  // A size equal to the capacity leaves it alone, as in (12, 12) and (3, 3). From capacity 30,
  // size 39 gives 40 but size 40 already gives 50, so the last two rows pin the boundary between
  // two steps.
  for (const Row& r : rows) EXPECT_EQ(grown_capacity(r.cap, r.size), r.expect) << r.cap << " " << r.size;

  // The same through a component: capacity 1 grown to 3, then 14, then 40.
  MultiArray a;
  a.set_rank(1);
  a.get_top_component(0).set_type(Type_int);
  const U steps[][2] = {{3, 13}, {14, 17}, {40, 50}};
  for (const auto& s : steps) {
    ASSERT_EQ(a.set_size(0, s[0]), 0);
    EXPECT_EQ(a.get_top_component(0).get_capacity(0), s[1]);
  }
}

// Separates size from capacity: offsets are built from capacities, so a resize moves data only
// when the capacity of a dimension other than the first changes.
TEST(EdiArray, CapacitiesOffsetsAndNoMoves) {
  MultiArray a;
  a.set_rank(2);
  Component& c = a.get_top_component(0);
  ASSERT_EQ(c.set_type(Type_int), 0);
  ASSERT_EQ(a.set_size(0, 2), 0);
  ASSERT_EQ(a.set_size(1, 3), 0);
  EXPECT_EQ(c.get_capacity(0), 12u);
  EXPECT_EQ(c.get_capacity(1), 13u);
  const U idx[2] = {1, 2};
  // Row 1 starts one capacity of dimension 1 further on, not one size: 1 * 13 + 2 = 15.
  EXPECT_EQ(a.compute_offset(idx, 2, 0), 15u);
  for (U i = 0; i < 2; ++i)
    for (U j = 0; j < 3; ++j) {
      const U ij[2] = {i, j};
      ASSERT_EQ(a.set_value<std::int32_t>(ij, 2, static_cast<std::int32_t>(10 * i + j), 0), 0);
    }
  // 3 -> 2 -> 3 keeps capacity 13 and the buffer itself.
  void* buf = c.values();
  // Shrinking only lowers the size. The element (1, 2) at offset 15 lies outside for a moment, but
  // its memory is untouched, so the value 12 is there again after growing back.
  ASSERT_EQ(a.set_size(1, 2), 0);
  ASSERT_EQ(a.set_size(1, 3), 0);
  EXPECT_EQ(c.get_capacity(1), 13u);
  EXPECT_EQ(c.values(), buf);
  EXPECT_EQ(static_cast<std::int32_t*>(c.values())[15], 12);
  // Growing dimension 0 (capacity 12 -> 50) leaves every offset as it was.
  ASSERT_EQ(a.set_size(0, 40), 0);
  EXPECT_EQ(c.get_capacity(0), 50u);
  EXPECT_EQ(static_cast<std::int32_t*>(c.values())[15], 12);
  EXPECT_EQ(static_cast<std::int32_t*>(c.values())[13 + 1], 11);
  // Growing the last dimension 13 -> 17 re-lays every row: (1, 2) moves to 19.
  ASSERT_EQ(a.set_size(1, 14), 0);
  EXPECT_EQ(c.get_capacity(1), 17u);
  // The row distance is now 17, so the same index gives 1 * 17 + 2 = 19. The loop below reads back
  // all six values through their indices, because raw offsets from before the resize no longer
  // hold.
  EXPECT_EQ(a.compute_offset(idx, 2, 0), 19u);
  for (U i = 0; i < 2; ++i)
    for (U j = 0; j < 3; ++j) {
      const U ij[2] = {i, j};
      int st = 1;
      const std::int32_t* v = a.get_value<std::int32_t>(ij, 2, 0, 0, &st);
      ASSERT_EQ(st, 0);
      EXPECT_EQ(*v, static_cast<std::int32_t>(10 * i + j));
    }
}

// Components are numbered level by level: the two at the top get 0 and 1, then the children of
// component 0 get 2 and 3. A number can therefore change when a component is added at a higher
// level.
TEST(EdiArray, BreadthFirstNumberingAndValueStatus) {
  MultiArray a;
  ASSERT_EQ(a.resize_components(2), 0);
  ASSERT_EQ(a.get_top_component(0).set_type(Type_aggregate), 0);
  ASSERT_EQ(a.resize_components(2, 0), 0);
  a.get_top_component(0).child[0].name = "c0";
  a.get_top_component(0).child[1].name = "c1";
  a.get_top_component(1).name = "top1";
  ASSERT_EQ(a.size_components(), 4u);
  EXPECT_EQ(a.get_component(1).name, "top1");
  EXPECT_EQ(a.get_component(2).name, "c0");
  EXPECT_EQ(a.get_component(3).name, "c1");
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(a.get_component(i).number, i);
  // Children need a structure parent, and a parent with children keeps its type.
  EXPECT_EQ(a.resize_components(1, 1), -31);
  EXPECT_EQ(a.get_top_component(0).set_type(Type_double), -31);
  EXPECT_EQ(a.get_top_component(0).get_type(), Type_aggregate);

  ASSERT_EQ(a.get_top_component(1).set_type(Type_int), 0);
  const U none[1] = {0};
  int st = 0;
  // The type asked for must match the stored type exactly: an int component is not converted to
  // double. The getter returns null and reports -30 through the status pointer, the setter returns
  // the same code.
  EXPECT_EQ(a.get_value<double>(none, 0, 0.0, 1, &st), nullptr);
  EXPECT_EQ(st, -30);
  EXPECT_EQ(a.set_value<double>(none, 0, 1.0, 1), -30);
  EXPECT_EQ(a.get_value<std::int32_t>(none, 0, 0, 7, &st), nullptr);  // no such component
  EXPECT_EQ(st, -32);
  EXPECT_NE(a.get_value<std::int32_t>(none, 0, 0, 1, nullptr), nullptr);  // status pointer may be none
}

TEST(EdiArray, RefusesCapacityOverflowWithoutChange) {
  MultiArray a;
  a.set_rank(2);
  ASSERT_EQ(a.get_top_component(0).set_type(Type_double), 0);
  ASSERT_EQ(a.set_size(0, 1u << 20), 0);
  // 2^20 rows of 2^50 elements would be 2^70 elements, more than 64 bits can count. The check has
  // to come before any field is written, because the size is kept both in the array and in each
  // component, and the two must stay equal.
  EXPECT_EQ(a.set_size(1, U(1) << 50), -32);
  EXPECT_EQ(a.get_size(1), 1u);
  EXPECT_EQ(a.get_top_component(0).get_size(1), 1u);
  EXPECT_EQ(a.get_top_component(0).get_capacity(1), 1u);
  // A size of 0 is refused, so every dimension has at least one position. Dimension 5 does not
  // exist at rank 2 and gives the same code.
  EXPECT_EQ(a.set_size(0, 0), -32);
  EXPECT_EQ(a.set_size(5, 2), -32);
}

// Random reshaping of a 3-D variable with a structure whose child has a
// dimension of its own; after every step each stored value must sit at the
// index tuple a plain reference map says.
TEST(EdiArray, RelayoutKeepsValuesAtTheirIndices) {
  // The fixed seed and the plain use of rng() % n give the same sequence of operations on every
  // run, so a failing step can be repeated.
  std::mt19937 rng(12345);
  Variable v;
  v.set_rank(3);
  v.resize_components(2);
  Component* plain = &v.get_top_component(0);
  ASSERT_EQ(plain->set_type(Type_long), 0);
  ASSERT_EQ(v.get_top_component(1).set_type(Type_aggregate), 0);
  ASSERT_EQ(v.resize_components(1, 1), 0);
  Component* deep = &v.get_top_component(1).child[0];
  ASSERT_EQ(deep->set_type(Type_long), 0);
  ASSERT_EQ(deep->set_additional_rank(1), 0);
  std::map<std::vector<U>, std::int64_t> ref[2];
  // comps[k] and ref[k] belong together. Tuples in ref[1] have one coordinate more than those in
  // ref[0]: the child's own dimension, which comes last, after those of the variable. The loop
  // never changes the number of components, so the pointers stay usable.
  Component* comps[2] = {plain, deep};
  std::int64_t next = 1;
  std::size_t compared = 0;

  auto fill_some = [&] {
    for (int k = 0; k < 2; ++k) {
      Component& c = *comps[k];
      for (int n = 0; n < 6; ++n) {
        std::vector<U> idx(c.get_rank());
        // The remainder needs a size of at least 1, which holds because every size set in this
        // test is 1 or more.
        for (std::size_t d = 0; d < idx.size(); ++d) idx[d] = rng() % c.get_size(d);
        // Writes straight to the computed offset, past set_value. Each write takes a new number,
        // so a value that turns up at a wrong index cannot match by chance. A tuple drawn twice
        // simply replaces its entry in the map.
        static_cast<std::int64_t*>(c.values())[c.compute_offset(idx.data())] = next;
        ref[k][idx] = next++;
      }
    }
  };
  auto check = [&](const char* what) {
    for (int k = 0; k < 2; ++k)
      for (const auto& [idx, val] : ref[k]) {
        // The length is compared first because compute_offset() gets only a pointer and reads as
        // many coordinates as the component has dimensions. A failed ASSERT leaves just this
        // lambda, not the test.
        ASSERT_EQ(idx.size(), comps[k]->get_rank()) << what;
        ASSERT_EQ(static_cast<std::int64_t*>(comps[k]->values())[comps[k]->compute_offset(idx.data())], val) << what;
        ++compared;
      }
  };
  fill_some();
  for (int step = 0; step < 400; ++step) {
    // Operations 0 and 1 need a dimension and 3 needs two. When the rank is too small they end in
    // the last branch, which resizes the child's own dimension, so each step still performs an
    // operation.
    const int op = static_cast<int>(rng() % 5);
    const std::size_t R = v.get_rank();
    if (op <= 1 && R > 0) {  // size of a variable dimension
      const std::size_t d = rng() % R;
      const U s = 1 + rng() % 7;
      ASSERT_EQ(v.set_size(d, s), 0);
      // Tuples cut off by the new size are forgotten for good. If the dimension grows again later,
      // the content of those positions is left unchecked.
      for (auto& r : ref)
        for (auto it = r.begin(); it != r.end();) it = it->first[d] >= s ? r.erase(it) : std::next(it);
    } else if (op == 2) {  // rank up or down
      const std::size_t nr = rng() % 5;
      v.set_rank(nr);
      for (auto& r : ref) {
        std::map<std::vector<U>, std::int64_t> m;
        for (const auto& [key, val] : r) {
          std::vector<U> idx = key;
          bool keep = true;
          // Lowering the rank keeps only the values at index 0 of every dropped dimension. Going
          // from rank 2 to 1, the child's tuple (1, 0, 5) becomes (1, 5), while (1, 2, 5) is lost.
          for (std::size_t d = nr; d < R; ++d) keep = keep && idx[d] == 0;
          if (!keep) continue;
          // Dropped or added coordinates sit after those that stay but before the child's own one.
          // Raising the rank from 2 to 3 turns (1, 2, 5) into (1, 2, 0, 5), not (1, 2, 5, 0).
          if (nr < R) idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(nr), idx.begin() + static_cast<std::ptrdiff_t>(R));
          else idx.insert(idx.begin() + static_cast<std::ptrdiff_t>(R), nr - R, 0);
          m[idx] = val;
        }
        r = m;
      }
    } else if (op == 3 && R > 1) {  // move a dimension of size 1
      const std::size_t from = rng() % R, to = rng() % R;
      // The dimension is cut to size 1 before it is moved, and the map keeps only tuples with
      // index 0 there.
      ASSERT_EQ(v.set_size(from, 1), 0);
      for (auto& r : ref)
        for (auto it = r.begin(); it != r.end();) it = it->first[from] >= 1 ? r.erase(it) : std::next(it);
      ASSERT_EQ(v.move_size(from, to), 0);
      for (auto& r : ref) {
        std::map<std::vector<U>, std::int64_t> m;
        for (const auto& [key, val] : r) {
          std::vector<U> idx = key;
          const U x = idx[from];
          idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(from));
          // The insert position counts in the tuple already shortened by the erase, so the
          // coordinate ends up exactly at position to. With from 1 and to 2, (4, 0, 2) becomes (4,
          // 2) and then (4, 2, 0).
          idx.insert(idx.begin() + static_cast<std::ptrdiff_t>(to), x);
          m[idx] = val;
        }
        r = m;
      }
    } else {  // the child's own dimension
      const U s = 1 + rng() % 9;
      ASSERT_EQ(deep->set_additional_size(0, s), 0);
      for (auto it = ref[1].begin(); it != ref[1].end();) it = it->first.back() >= s ? ref[1].erase(it) : std::next(it);
    }
    // The check before filling finds values lost or misplaced by the step. The one after filling
    // finds two index tuples that share an offset, since a new value would then have overwritten
    // an older one.
    check("after a step");
    fill_some();
    check("after filling");
  }
  // Guards against an empty success: if the maps lost their entries, the checks would pass without
  // comparing anything.
  EXPECT_GT(compared, 5000u);
}

// Steps one element at a time and leaves the iterator at its end, so the caller needs a new one
// for another pass.
std::vector<U> visit(const_MultiIterator& it) {
  std::vector<U> offsets;
  while (!it.at_end()) {
    offsets.push_back(it.offset());
    ++it;
  }
  return offsets;
}

TEST(EdiIterator, WholeComponentRunsAndDomainOrder) {
  Variable v;
  v.set_rank(2);
  ASSERT_EQ(v.get_top_component(0).set_type(Type_int), 0);
  ASSERT_EQ(v.set_size(0, 2), 0);
  ASSERT_EQ(v.set_size(1, 3), 0);
  const U c = v.get_top_component(0).get_capacity(1);
  const_MultiIterator it(v, 0, nullptr);
  EXPECT_EQ(visit(it), (std::vector<U>{0, 1, 2, c, c + 1, c + 2}));
  const_MultiIterator runs(v, 0, nullptr);
  std::vector<std::pair<U, U>> seen;
  while (!runs.at_end()) {
    // advance() jumps over a whole run, the elements that lie side by side in memory. A run ends
    // after 3 elements, because the unused capacity up to c separates the rows.
    seen.emplace_back(runs.offset(), runs.run_length());
    runs.advance();
  }
  EXPECT_EQ(seen, (std::vector<std::pair<U, U>>{{0, 3}, {c, 3}}));

  v.domains = {"d0", "d1"};
  DomainIterator di;
  const std::int32_t first[2] = {0, 0}, end[2] = {3, 2};
  // The bounds follow the order of the names given: 3 positions of d1, then 2 of d0. index_i_
  // stays in the variable's order. The last name runs fastest, so d0 changes at each step and the
  // offsets jump by c.
  di.assign(v, {"d1", "d0"}, first, end, first, 0);
  ASSERT_TRUE(di.good());
  std::vector<std::pair<U, U>> tuples;
  while (!di.at_end()) {
    tuples.emplace_back(di.index_i_[0], di.index_i_[1]);
    EXPECT_EQ(di.offset(), di.index_i_[0] * c + di.index_i_[1]);
    di.advance();  // not contiguous: one element per step
  }
  EXPECT_EQ(tuples, (std::vector<std::pair<U, U>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}));
  // Backwards from the end element to the start.
  const std::int32_t last[2] = {2, 1};
  di.assign(v, {"d1", "d0"}, first, end, last, 0);
  std::vector<std::pair<U, U>> back;
  // at_end() also ends a backward walk: stepping down from the first element (0, 0) puts the
  // iterator at its end.
  while (!di.at_end()) {
    back.emplace_back(di.index_i_[0], di.index_i_[1]);
    --di;
  }
  EXPECT_EQ(back, (std::vector<std::pair<U, U>>{{1, 2}, {0, 2}, {1, 1}, {0, 1}, {1, 0}, {0, 0}}));
  // Names that miss a dimension or repeat one give a bad iterator.
  di.assign(v, {"d1", "d1"}, first, end, first, 0);
  EXPECT_FALSE(di.good());
  EXPECT_TRUE(di.at_end());
  di.assign(v, {"d1", "zz"}, first, end, first, 0);
  EXPECT_FALSE(di.good());
}

TEST(EdiIterator, RankZeroBoxesAndSanity) {
  Variable v;
  ASSERT_EQ(v.get_top_component(0).set_type(Type_double), 0);
  const_MultiIterator it(v, 0, nullptr);
  // Rank 0 still holds one element, as the product of no sizes is 1.
  EXPECT_EQ(visit(it).size(), 1u);
  const_MultiIterator it2(v, 0, nullptr);
  EXPECT_EQ(it2.run_length(), 1u);
  it2.advance();
  EXPECT_TRUE(it2.at_end());

  v.set_rank(2);
  v.set_size(0, 2);
  v.set_size(1, 3);
  // The end is exclusive: this box covers rows 0 and 1 and columns 1 and 2. Setting an index equal
  // to its end therefore already breaks the rule that sanity_check() tests.
  const U first[2] = {0, 1}, end[2] = {2, 3};
  MultiIterator box(v, first, end, first, 0, nullptr);
  ASSERT_TRUE(box.good());
  box.index_i_[1] = box.end_i_[1];  // moved to its end
  EXPECT_FALSE(box.sanity_check());
  // Boxes that are empty or reach past a size are bad and store nothing.
  struct Row { U f0, f1, e0, e1; } bad[] = {{0, 0, 0, 3}, {0, 0, 3, 3}, {0, 2, 2, 2}, {0, 0, 2, 4}};
  for (const Row& r : bad) {
    const U f[2] = {r.f0, r.f1}, e[2] = {r.e0, r.e1};
    MultiIterator b(v, f, e, f, 0, nullptr);
    EXPECT_FALSE(b.good());
    EXPECT_TRUE(b.at_end());
    EXPECT_FALSE(b.writable());
  }
  // A negative start in the signed form must be refused too; taken as unsigned it would be a huge
  // index.
  const std::int32_t neg[2] = {-1, 0}, e32[2] = {2, 3};
  MultiIterator b32(v, neg, e32, neg, 0, nullptr);
  EXPECT_FALSE(b32.good());
}

template <class T>
T make(int i) {
  // The branch has to be chosen at compile time, because the cast from int does not compile for
  // std::string.
  if constexpr (std::is_same_v<T, std::string>) return "s" + std::to_string(i);
  else return static_cast<T>(i);
}

template <class T>
void insert_remove_case() {
  // Stores 10 * i + j at (i, j), so each value tells which row and column it came from.
  auto build = [](Variable& v) {
    v.set_rank(2);
    ASSERT_EQ(v.get_top_component(0).set_type(type_of<T>()), 0);
    v.set_size(0, 2);
    v.set_size(1, 3);
    for (U i = 0; i < 2; ++i)
      for (U j = 0; j < 3; ++j) {
        const U ij[2] = {i, j};
        ASSERT_EQ(v.set_value<T>(ij, 2, make<T>(static_cast<int>(10 * i + j)), 0), 0);
      }
  };
  auto at = [](Variable& v, U i, U j) {
    const U ij[2] = {i, j};
    return *v.get_value<T>(ij, 2, T(), 0, nullptr);
  };
  {
    Variable v;
    build(v);
    // The arguments are dimension, position and count. The old rows 0 and 1 move to 1 and 2, and
    // the opened row 0 is not cleared but still holds its former values.
    ASSERT_EQ(v.insert_values(0, 0, 1), 0);
    ASSERT_EQ(v.get_size(0), 3u);
    for (U j = 0; j < 3; ++j) {
      EXPECT_EQ(at(v, 0, j), make<T>(static_cast<int>(j)));       // row 0 keeps the old row 0
      EXPECT_EQ(at(v, 1, j), make<T>(static_cast<int>(j)));       // old row 0
      EXPECT_EQ(at(v, 2, j), make<T>(static_cast<int>(10 + j)));  // old row 1
    }
  }
  {
    Variable v;
    build(v);
    // Removing column 0 moves the others one to the left, so (i, j) now shows the old (i, j + 1),
    // which is 10 * i + j + 1.
    ASSERT_EQ(v.remove_values(1, 0, 1), 0);
    ASSERT_EQ(v.get_size(1), 2u);
    for (U i = 0; i < 2; ++i)
      for (U j = 0; j < 2; ++j) EXPECT_EQ(at(v, i, j), make<T>(static_cast<int>(10 * i + j + 1)));
    // Removing every position, or past the end, is refused and changes nothing.
    EXPECT_EQ(v.remove_values(1, 0, 2), -32);
    EXPECT_EQ(v.remove_values(1, 1, 2), -32);
    EXPECT_EQ(v.remove_values(2, 0, 1), -32);
    EXPECT_EQ(v.insert_values(0, 3, 1), -32);
    EXPECT_EQ(v.get_size(1), 2u);
    EXPECT_EQ(at(v, 1, 1), make<T>(12));
  }
}

// string is included because its elements must be moved as objects; shifting their bytes would not
// do.
TEST(EdiArray, InsertAndRemoveIndexPositions) {
  insert_remove_case<std::int32_t>();
  insert_remove_case<double>();
  insert_remove_case<std::string>();
}

// ---- files, folders, ids ----

class FixedClock : public vexil::core::ClockSource {
 public:
  vexil::core::LocalTime t;
  vexil::core::LocalTime local_now() override { return t; }
  double monotonic_now() override { return 0; }
};

// Files made here are never written: they carry no changes when destroyed.
File* quiet_file(const std::string& name) {
  File* f = new File(name, File::mode_read | File::mode_write);
  f->modified = false;
  return f;
}
void drop(File* f) {
  // Cleared once more because the test may have changed the file since quiet_file() made it. The
  // pointer is dead after this call.
  f->modified = false;
  delete f;
}

TEST(EdiFile, DescriptorsAndUidReuse) {
  // The list is shared by the whole process, so each test has to delete its files or the uids
  // expected here would be shifted.
  ASSERT_TRUE(File::file_list().empty());
  File* a = quiet_file("/nonexistent/a.edi");
  File* b = quiet_file("/nonexistent/b.edi");
  EXPECT_EQ(a->descriptor(), 0);
  // The uid sits above the low 20 bits of the descriptor: uid 1 gives 1 << 20 = 1048576, uid 2
  // twice that.
  EXPECT_EQ(b->descriptor(), 1048576);
  drop(b);  // the last one: its uid is free again
  File* c = quiet_file("/nonexistent/c.edi");
  EXPECT_EQ(c->descriptor(), 1048576);
  drop(a);  // an earlier one leaves a hole
  // c still holds uid 1, so the free slot 0 is not filled again and d gets 2. The slot stays in
  // the list as null, which anyone walking the list has to expect.
  File* d = quiet_file("/nonexistent/d.edi");
  EXPECT_EQ(d->descriptor(), 2 * 1048576);
  EXPECT_EQ(File::file_list()[0], nullptr);
  drop(c);
  drop(d);
  // Once d, the last file, is gone, the empty slots before it go as well.
  EXPECT_TRUE(File::file_list().empty());
}

TEST(EdiFile, UidBeyondTheDescriptorRangeHasNoDescriptor) {
  std::vector<File*> files;
  // Makes max_uid + 2 files, so the last has a uid that no longer fits. It is still a usable
  // object, but its descriptor is -1.
  for (std::uint64_t i = 0; i <= File::max_uid + 1; ++i) files.push_back(quiet_file("/nonexistent/x"));
  EXPECT_EQ(files[File::max_uid]->descriptor(), static_cast<std::int32_t>(File::max_uid << 20));
  EXPECT_EQ(files.back()->descriptor(), -1);
  for (File* f : files) drop(f);
  EXPECT_TRUE(File::file_list().empty());
}

TEST(EdiFile, EntryIdsAndTheirReuse) {
  File* f = quiet_file("/nonexistent/ids.edi");
  Variable* a = FolderEntry::do_create<Variable>(f, "a");
  Variable* b = FolderEntry::do_create<Variable>(f, "b");
  Variable* c = FolderEntry::do_create<Variable>(f, "c");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->id_, 1u);
  EXPECT_EQ(c->id_, 3u);
  EXPECT_EQ(FolderEntry::do_create<Variable>(f, "a"), nullptr);  // taken
  // Ids are handed out after the highest one in use. Erasing c, id 3, lets d take 3, while erasing
  // b, id 2, leaves a hole and e gets 4.
  ASSERT_EQ(f->erase(f->entries.find("c")), 0);                   // highest id: reused
  Variable* d = FolderEntry::do_create<Variable>(f, "d");
  EXPECT_EQ(d->id_, 3u);
  ASSERT_EQ(f->erase(f->entries.find("b")), 0);                   // middle: a hole
  Variable* e = FolderEntry::do_create<Variable>(f, "e");
  EXPECT_EQ(e->id_, 4u);
  EXPECT_EQ(f->entry_by_id(2), nullptr);
  EXPECT_EQ(f->erase(f->entries.end()), -10);

  // Renames and moves keep ids.
  EXPECT_EQ(f->rename("a", "a"), -5);
  EXPECT_EQ(f->rename("zz", "y"), -10);
  EXPECT_EQ(f->rename("a", "a2"), 0);
  EXPECT_EQ(f->find("a2"), a);
  EXPECT_EQ(a->id_, 1u);
  Folder* sub = FolderEntry::do_create<Folder>(f, "sub");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(f->move(*sub, "a2", "a3"), 0);
  EXPECT_EQ(sub->find("a3"), a);
  EXPECT_EQ(f->move(*sub, "d", "a3"), -5);

  // change_id_entry refuses a taken id and an id beyond the descriptor range.
  EXPECT_EQ(f->change_id_entry(d, 4), -1);
  EXPECT_EQ(d->id_, 3u);
  EXPECT_EQ(f->entry_by_id(4), e);
  EXPECT_EQ(f->change_id_entry(d, File::max_entry_id + 1), -1);
  EXPECT_EQ(f->change_id_entry(d, U(1) << 40), -1);
  EXPECT_EQ(d->id_, 3u);
  // Slot 0 and the ids 1 to 5, with sub as the fifth. The refused ids must not have enlarged the
  // table; 2^40 slots could not be held in memory.
  EXPECT_EQ(f->entry_table_size(), 6u);
  // The last id a descriptor can hold is allowed; after it no entry is made.
  EXPECT_EQ(f->change_id_entry(d, File::max_entry_id), 0);
  EXPECT_EQ(f->entry_by_id(File::max_entry_id), d);
  // The next id would be max_entry_id + 1. The failed creation must also leave no name behind,
  // which the next two lines check in the lookup and in the map.
  EXPECT_EQ(FolderEntry::do_create<Variable>(f, "overflow"), nullptr);
  EXPECT_EQ(f->find("overflow"), nullptr);
  EXPECT_EQ(f->entries.count("overflow"), 0u);
  drop(f);
}

TEST(EdiFile, StatusTexts) {
  File* f = quiet_file("/nonexistent/t.edi");
  const std::map<int, std::string> table = {
      {0, "success"}, {-1, "internal error!"}, {-2, "file not found"}, {-3, "read-only file"},
      {-4, "write-only file"}, {-5, "entry exists already"}, {-6, "invalid object descriptor"},
      {-9, "no such variable"}, {-10, "no such entry"}, {-11, "no such attribute"}, {-12, "no such domain"},
      {-13, "inconsistent variable"}, {-14, "invalid reference number"}, {-20, "invalid name"},
      {-21, "invalid class"}, {-30, "mismatch beetwen types"}, {-31, "invalid type"},
      {-32, "invalid integer index"}, {-33, "unsupported I/O format"}, {-34, "unknown option"},
      {-35, "invalid value"}, {-15, "unknown error"}, {-1025, "unknown error"}, {-5000, "unknown error"},
      {7, "unknown error"}, {-1024, "unknown error"}};
  // Besides the known codes the table tries a gap (-15), numbers far below the list and a positive
  // one; all must fall back to the same text.
  for (const auto& [code, text] : table) EXPECT_EQ(f->get_error_msg(code), text) << code;
  drop(f);
}

TEST(EdiFile, TextLines) {
  File* f = quiet_file("/nonexistent/l.edi");
  f->resize_text(3);
  f->set_text(0, "a", false);
  f->set_text(1, "b", true);
  f->set_text(2, "c", false);
  f->insert_text(1, "x", true);
  // Position 4 equals the number of lines, so the insert appends. The lines are now a, x, b, c,
  // end.
  f->insert_text(4, "end", false);
  ASSERT_EQ(f->size_text(), 5u);
  EXPECT_EQ(f->get_text(1), "x");
  EXPECT_TRUE(f->get_text_flag(2));
  f->erase_text(1, 3);
  ASSERT_EQ(f->size_text(), 3u);
  EXPECT_EQ(f->get_text(1), "c");
  EXPECT_FALSE(f->get_text_flag(1));
  f->resize_text(1);
  EXPECT_EQ(f->size_text(), 1u);
  drop(f);
}

TEST(EdiFile, UtcDateTimeFromTheInjectedClock) {
  FixedClock clock;
  clock.t = {2021, 5, 2, 14, 5, 9, 0};
  vexil::core::set_clock_source(&clock);
  // In POSIX zone strings the sign is reversed: XYZ-2 is two hours ahead of UTC, so 14:05 becomes
  // 12:05. ABC+10 is ten hours behind, so 14 + 10 = 24 rolls over to 00:05 on the next day.
  struct Row { const char* tz; const char* expect; } rows[] = {
      {"UTC0", "2021-05-02T14:05:09Z"}, {"XYZ-2", "2021-05-02T12:05:09Z"}, {"ABC+10", "2021-05-03T00:05:09Z"}};
  const char* old = std::getenv("TZ");
  // Copied because the setenv() calls below may invalidate the pointer from getenv(). Afterwards
  // old serves only to tell whether TZ was set at all.
  const std::string saved = old ? old : "";
  for (const Row& r : rows) {
    setenv("TZ", r.tz, 1);
    // Makes the C library read TZ again. The file has to be created after this, inside the loop,
    // as its date is filled in on construction.
    tzset();
    File* f = quiet_file("/nonexistent/clock.edi");
    EXPECT_EQ(f->date_time, r.expect) << r.tz;
    EXPECT_EQ(f->version, "1.00.00");
    drop(f);
  }
  if (old) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
  // The clock is a local object, so it must be taken out before the test returns.
  vexil::core::set_clock_source(nullptr);
}

TEST(EdiBackEnd, RegistryAndFormats) {
  IOGeneric* xml = IOGeneric::getIO("XML");
  IOGeneric* hdf = IOGeneric::getIO("HDF");
  ASSERT_NE(xml, nullptr);
  ASSERT_NE(hdf, nullptr);
  EXPECT_NE(xml, hdf);
  EXPECT_EQ(IOGeneric::getIO("xml"), nullptr);
  EXPECT_EQ(IOGeneric::getIO("hdf"), nullptr);

  const std::string path = ::testing::TempDir() + "edi_hdf_never_written.edi";
  // Removes what an earlier run may have left, otherwise the check at the end that no file exists
  // would prove nothing.
  std::remove(path.c_str());
  File* f = new File(path, File::mode_read | File::mode_write);
  EXPECT_EQ(f->format_name, "XML");
  // An unknown format is refused with -33 and the file keeps the back end it had.
  EXPECT_EQ(f->set_format("NOPE"), -33);
  EXPECT_EQ(f->format_name, "XML");
  ASSERT_EQ(f->set_format("HDF"), 0);
  EXPECT_EQ(f->format_name, "HDF");
  EXPECT_STREQ(f->get_error_msg(-1024), "unknown error");
  // With HDF these three calls report 0 although no file appears at the path, so a 0 from them
  // does not show that data was stored.
  EXPECT_EQ(f->save(), 0);
  EXPECT_EQ(f->load(), 0);
  EXPECT_EQ(f->close(), 0);
  delete f;
  EXPECT_NE(::access(path.c_str(), F_OK), 0);  // nothing stored

  // Without write the modified file cannot be saved or closed cleanly.
  File* ro = new File(path, File::mode_read);
  EXPECT_EQ(ro->io, nullptr);  // missing file, no write: the back end could not open
  EXPECT_EQ(ro->load(), -2);
  EXPECT_EQ(ro->save(), -3);
  delete ro;
  File* wo = new File(path, File::mode_write);
  // The mode decides before the disk does: loading a file opened only for writing gives -4, not
  // the -2 for a missing file.
  EXPECT_EQ(wo->load(), -4);
  wo->modified = false;
  delete wo;
}

}  // namespace
}  // namespace EDI
