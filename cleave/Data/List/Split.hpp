// Data.List.Split
//
// The list splitters of `Data.List.Split.Internals` (see there), without the engine's chunk-level
// steps: descriptions, builders, setters, `split`, the ready-made and the counting splitters.
//
//   namespace dls = foundry::data_list_split;
//   dls::splitOn(",", std::string_view("a,b"));  // "a" "b"
#pragma once

#include "Data/List/Split/Internals.hpp"

namespace foundry::data_list_split {

using data_list_split_internals::Chunk;
using data_list_split_internals::CondensePolicy;
using data_list_split_internals::Delimiter;
using data_list_split_internals::DelimPolicy;
using data_list_split_internals::EndPolicy;
using data_list_split_internals::Splitter;
using enum data_list_split_internals::DelimPolicy;
using enum data_list_split_internals::CondensePolicy;
using enum data_list_split_internals::EndPolicy;

using data_list_split_internals::defaultSplitter;
using data_list_split_internals::split;

using data_list_split_internals::oneOf;
using data_list_split_internals::onSublist;
using data_list_split_internals::whenElt;

using data_list_split_internals::condense;
using data_list_split_internals::dropBlanks;
using data_list_split_internals::dropDelims;
using data_list_split_internals::dropFinalBlank;
using data_list_split_internals::dropInitBlank;
using data_list_split_internals::dropInnerBlanks;
using data_list_split_internals::keepDelimsL;
using data_list_split_internals::keepDelimsR;

using data_list_split_internals::endsWith;
using data_list_split_internals::endsWithOneOf;
using data_list_split_internals::mapSplitter;
using data_list_split_internals::startsWith;
using data_list_split_internals::startsWithOneOf;

using data_list_split_internals::endBy;
using data_list_split_internals::endByOneOf;
using data_list_split_internals::linesBy;
using data_list_split_internals::sepBy;
using data_list_split_internals::sepByOneOf;
using data_list_split_internals::splitOn;
using data_list_split_internals::splitOneOf;
using data_list_split_internals::splitWhen;
using data_list_split_internals::unintercalate;
using data_list_split_internals::wordsBy;

using data_list_split_internals::chop;
using data_list_split_internals::chunk;
using data_list_split_internals::chunksOf;
using data_list_split_internals::divvy;
using data_list_split_internals::splitEvery;
using data_list_split_internals::splitPlaces;
using data_list_split_internals::splitPlacesBlanks;

}  // namespace foundry::data_list_split
