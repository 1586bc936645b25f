// The operators a bound class may publish, named by the metamethod each one fills in
// (vexbind::Class::Operator and NativeOperator take these indices).
#pragma once

namespace vexbind {

enum MetaMethod {
  OpAdd = 0, OpSub, OpMul, OpDiv, OpMod, OpUnm, OpEq, OpLt, OpLe, OpToString, OpConcat, OpCall,
  OpCount
};

}  // namespace vexbind
