// Data.Pairmesh.Internal
//
// Alignment and zipping of two containers, position by position or key by key. Alignment keeps
// everything either side holds, each element a `platform::These` (This: the left side only,
// That: the right side only, These: both); zipping keeps only what both sides hold; unalignment
// and unzipping take such results apart. The indexed forms pass each element's index (position,
// key, argument) to the combining function.
//
//   namespace platform = foundry::platform;
//   using namespace foundry::data_pairmesh_internal;
//   std::vector<int> xs{1, 2, 3};
//   std::vector<char> ys{'a'};
//   platform::collect<std::vector<platform::These<int, char>>>(align(xs, ys));
//                                                 // These 1 'a', This 2, This 3
//   platform::collect<std::vector<std::pair<int, char>>>(zip(xs, ys));           // (1, 'a')
//   auto m = align(platform::Map<int, char>::fromList({{1, 'a'}}),
//                  platform::Map<int, int>::fromList({{2, 7}}));
//   m.toList();                                            // {1: This 'a', 2: That 7}
//   unalign(std::optional(platform::These<int, char>(1, 'x')));   // (Just 1, Just 'x')
//
// Interfaces. An implementation is a specialisation of the interface's trait for the container's
// tag (`platform::KindOf`; any input range that has none is a list, `platform::ListK`), giving its
// operations as static member templates; the free functions of the same names are the front
// doors, and where a record gives one operation of a pair the other is its default:
//
//   | interface          | requires (same tag)                    | operations                            |
//   | Pairmesh           | platform::Functor                      | align, alignWith                      |
//   | Align              | Pairmesh                               | nil<K, A>()                           |
//   | Unalign            | Pairmesh                               | unalign, unalignWith                  |
//   | Zip                | Pairmesh                               | zip, zipWith                          |
//   | Repeat             | Zip                                    | repeat<K>(x)                          |
//   | Unzip              | Zip                                    | unzipWith, unzip                      |
//   | PairmeshWithIndex  | withindex::FunctorWithIndex, Pairmesh  | ialignWith                            |
//   | ZipWithIndex       | PairmeshWithIndex, Zip                 | izipWith                              |
//   | RepeatWithIndex    | ZipWithIndex, Repeat                   | irepeat<K>(f)                         |
//
// Defaults: align is alignWith of the identity and alignWith the mapping of f over align (and so
// for unalign/unalignWith, zip/zipWith, unzip/unzipWith); a record that gives neither of a pair
// fails to compile. ialignWith, izipWith and irepeat default to `imap` over align, zip and repeat
// (`ialignWithDefault`, `izipWithDefault`, `irepeatDefault`). Auxiliary: `salign`, `padZip`,
// `padZipWith`, `unzipDefault`; for lists `lpadZipWith`, `lpadZip`, `rpadZipWith`, `rpadZip`; and
// `oops`.
//
// Implementations and their index:
//   | container                               | interfaces                                  | index             |
//   | lists (any input range), results views  | all but Unalign; three indexed              | position, Int     |
//   | ZipList, NonEmpty                       | Pairmesh, Zip, Unzip (ZipList also Align);  | position, Int     |
//   |                                         | two indexed                                 |                   |
//   | std::optional, Identity, Tagged         | all (Identity, Tagged: no Align, Unalign)   | platform::Unit    |
//   | Proxy                                   | all; three indexed                          | platform::Void    |
//   | Seq                                     | Pairmesh, Align, Zip, Unzip; two indexed    | position, Int     |
//   | Tree                                    | Pairmesh, Zip, Unzip                        | none              |
//   | std::function<A(R)>                     | Pairmesh, Zip, Repeat; three indexed        | the argument R    |
//   | functor::Product<F, G>, Compose<F, G>   | what the components give (Compose: no       | Either / pair of  |
//   |                                         | Unalign)                                    | the two indices   |
//   | Map, IntMap, HashMap                    | all but Repeat; two indexed                 | the key           |
//   | Vector                                  | Pairmesh, Align, Zip, Unzip; two indexed    | position, Int     |
//   | Stream<MK, A>, Bundle<MK, V, A>         | Pairmesh, Align, Zip                        | none              |
// A list's `repeat` is an endless view; ZipList, NonEmpty and Tree, whose values hold their
// elements in vectors, have no `Repeat`, and a product or composition repeats only where both
// components repeat into a value of their own type (`IsHeldRepeat`).
//
// Evaluation. List results are produced on demand: an element is computed when first looked at,
// and the arguments (any input ranges; an lvalue read in place must outlive the view, an rvalue
// is moved in) are read no further than it needs, so an endless list or `repeat` can be aligned
// and zipped with a finite one. Map and IntMap results defer every value computed from a
// function, as do Vector results (one generated block) and HashMap's alignWith and unzip; the
// other containers compute their results when built.
//
// Thread-safety: the operations keep no state; results are values, as safe to share as the
// containers they are. A list result is a view: one thread iterates it.
#pragma once

#include "Data/Pairmesh/detail/core.hpp"
#include "Data/Pairmesh/detail/fixed.hpp"
#include "Data/Pairmesh/detail/formers.hpp"
#include "Data/Pairmesh/detail/indexed.hpp"
#include "Data/Pairmesh/detail/keyed.hpp"
#include "Data/Pairmesh/detail/lists.hpp"
#include "Data/Pairmesh/detail/vectors.hpp"
