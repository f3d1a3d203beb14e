/*
 * Runs the action lists of object events and time line moments. Actions are prepared, lazily or up
 * front, into shared RActionCode values whose arguments are either stored values or compiled code.
 * CListRunner then walks a list by index: Exec runs and Skip passes over begin/end blocks,
 * questions with their else, and repeats, each returning the index to go on from. The event entry
 * points guard nesting with CEventDepth and set the reported event with CEventScope, and every
 * loop stops once the world has a change pending.
 */
#include "world/Event_Action.h"

#include "data/Action_Class.h"
#include "data/Event_Class.h"
#include "data/Object_Class.h"
#include "data/Support_Real.h"
#include "data/TimeLine_Class.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Function.h"
#include "script/Script_Main.h"
#include "world/Instance_Class.h"
#include "world/Object_Lists.h"
#include "world/Room_Class.h"
#include "world/Run_Global.h"

#include <limits>

namespace quarrow {

namespace {

// Action kinds.
enum : int32_t {
    // Action_Prepare turns variable and code actions into normal ones, so the runner never meets
    // those two kinds.
    kActNormal = 0,
    kActBegin = 1,
    kActEnd = 2,
    kActElse = 3,
    kActExit = 4,
    kActRepeat = 5,
    kActVariable = 6,
    kActCode = 7,
};

// Exec's answer when the list is to stop.
constexpr int kEnd = std::numeric_limits<int>::max();

bool ChangePending() {
    return World().pendingChange != kChangeNone;
}

// The event variables, saved around a handler so that they describe the innermost one.
class CEventScope {
  public:
    // saved_ holds type, number, object and action in that order, which the destructor follows.
    // The action index is only saved here; it is put back on exit so that an outer list's reports
    // name its own action again.
    CEventScope(int32_t object, int32_t type, int32_t number) {
        RErrorContext& c = ErrorContext();
        saved_ = {c.eventType, c.eventNumber, c.eventObject, c.eventAction};
        c.eventObject = object;
        c.eventType = type;
        c.eventNumber = number;
    }
    ~CEventScope() {
        RErrorContext& c = ErrorContext();
        c.eventType = saved_[0];
        c.eventNumber = saved_[1];
        c.eventObject = saved_[2];
        c.eventAction = saved_[3];
    }
    CEventScope(const CEventScope&) = delete;
    CEventScope& operator=(const CEventScope&) = delete;

  private:
    std::array<int, 4> saved_;
};

// Counts nested events; one too deep (by count or by stack used) is refused with a fatal
// error, which also stops every further event, so a runaway recursion ends at once.
class CEventDepth {
  public:
    explicit CEventDepth(RWorld& world) : world_(world) {
        // The frame address of this constructor marks a stack position. The outermost event
        // records it as the base, and deeper events measure base minus here, counted only while
        // here lies below the base.
        auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        if (world_.eventDepth == 0) world_.eventStackBase = here;
        ++world_.eventDepth;
        // The depth is already raised when too deep, and the destructor lowers it either way, so
        // the count stays balanced.
        tooDeep_ = world_.eventDepth > kMaxEventDepth ||
                   (here < world_.eventStackBase && world_.eventStackBase - here > kMaxEventStack);
        if (tooDeep_) ReportRuntimeError("Events nested too deeply.", true);
    }
    ~CEventDepth() { --world_.eventDepth; }
    CEventDepth(const CEventDepth&) = delete;
    CEventDepth& operator=(const CEventDepth&) = delete;
    bool TooDeep() const { return tooDeep_; }

  private:
    RWorld& world_;
    bool tooDeep_;
};

// An action list named by where it lives, looked up again at every action, so that code
// that changes the list (adds actions, clears the event, deletes the object) while it runs
// never leaves the run holding a stale reference.
struct RActionList {
    bool timeLine = false;
    int32_t owner = -1; // object or time line index
    int32_t type = 0;   // objects: event type and number
    int32_t number = 0;
    int32_t moment = 0; // time lines: moment index and its step
    int32_t step = 0;

    // A time line tries the stored moment index first and accepts it only while that moment's step
    // still matches. An object checks type and number against its event tables. Null means the
    // list is gone, which Count and Code turn into an empty list.
    std::vector<CAction>* Resolve() const {
        if (timeLine) {
            CTimeLine* t = GameTimeLine(owner);
            if (!t) return nullptr;
            if (moment >= 0 && size_t(moment) < t->moments.size() &&
                t->moments[size_t(moment)].step == step)
                return &t->moments[size_t(moment)].event.actions;
            // The moments moved under us: find the one of this step again.
            for (RMoment& m : t->moments)
                if (m.step == step) return &m.event.actions;
            return nullptr;
        }
        CObject* o = GameObject(owner);
        if (!o || type < 0 || type >= CObject::kEventTypes || number < 0) return nullptr;
        std::vector<CEvent>& list = o->events[size_t(type)];
        return size_t(number) < list.size() ? &list[size_t(number)].actions : nullptr;
    }
};

RValue EvaluateArgument(const RActionCode& a, int i, CInstance* self, CInstance* other) {
    if (!a.codes[size_t(i)]) return a.values[size_t(i)];
    RValue v;
    ExecuteAndReport(*a.codes[size_t(i)], self, other, v);
    return v;
}

// Only a real result can be true. A string gives false, so an inverted question with a string
// result answers true.
bool Answer(const RActionCode& a, const RValue& result) {
    bool b = result.IsReal() && RealIsTrue(result.Real());
    return a.invert ? !b : b;
}

void CallFunction(const RActionCode& a, CInstance* self, CInstance* other, RValue* args,
                  RValue& result) {
    // The result starts at 0, so every failing path leaves 0. Extension indices are tested first,
    // then script indices, and anything lower names a built-in function. The recorded error is
    // cleared before an extension or script call, so a recorded error afterwards belongs to that
    // call and is shown instead of the general message.
    const int32_t f = a.functionIndex;
    result.SetReal(0);
    if (f >= kFirstExtensionFunction) {
        const RExtensionHooks& ext = ExtensionHooks();
        ClearRecorded();
        if (ext.call &&
            ext.call(f - kFirstExtensionFunction, self, other, a.argumentCount, args, result))
            return;
        ReportRuntimeError(ErrorRecorded() ? LastCodeError()
                                           : std::string("Unknown function or script: <undefined>"),
                           false);
        ClearRecorded();
        return;
    }
    if (f >= kFirstScriptFunction) {
        const int index = f - kFirstScriptFunction;
        RValue slots[kMaxArguments];
        for (int i = 0; i < a.argumentCount; ++i) slots[i] = args[i];
        ClearRecorded();
        if (CallScript(index, self, other, slots, a.argumentCount, result)) return;
        ReportRuntimeError(ErrorRecorded() ? LastCodeError()
                                           : "Unknown function or script: " + ScriptName(index),
                           false);
        ClearRecorded();
        return;
    }
    const RFunction* fn = Function(f);
    if (!fn) return; // the name was not found when loading: the action calls nothing
    if (!fn->handler) {
        ReportRuntimeError("Function " + fn->name + " is not implemented.", false);
        return;
    }
    fn->handler(self, other, a.argumentCount, result, args);
}

// Perform (ask false) or Ask (ask true) for one instance.
bool PerformOrAsk(const RActionCode& a, CInstance* self, CInstance* other, bool ask) {
    // Type 1 evaluates the arguments and calls a function. Type 2 puts the evaluated arguments
    // into the shared argument slots, runs the compiled code, then restores the caller's slots and
    // relative flag, so code nested in another action leaves the outer arguments intact. Other
    // types do nothing, and a non-question always answers false here.
    switch (a.executionType) {
    case 1: {
        ArgumentRelative() = a.mayBeRelative && a.relative;
        RValue args[kMaxArguments];
        for (int i = 0; i < a.argumentCount; ++i) args[i] = EvaluateArgument(a, i, self, other);
        RValue result;
        CallFunction(a, self, other, args, result);
        return ask && Answer(a, result);
    }
    case 2: {
        if (!a.code) return false;
        const bool savedRelative = ArgumentRelative();
        RValue saved[kMaxActionArguments];
        RValue* slots = ArgumentSlots();
        for (int i = 0; i < a.argumentCount; ++i) saved[i] = slots[i];
        ArgumentRelative() = a.mayBeRelative && a.relative;
        for (int i = 0; i < a.argumentCount; ++i) {
            RValue v = EvaluateArgument(a, i, self, other);
            ArgumentSlots()[i] = std::move(v);
        }
        RValue result;
        ExecuteAndReport(*a.code, self, other, result);
        slots = ArgumentSlots();
        for (int i = 0; i < a.argumentCount; ++i) slots[i] = std::move(saved[i]);
        ArgumentRelative() = savedRelative;
        return ask && Answer(a, result);
    }
    default:
        return false;
    }
}

class CListRunner {
  public:
    CListRunner(const RActionList& list, CInstance* self, CInstance* other)
        : list_(list), self_(self), other_(other) {}

    // Starts at action 0 and follows the index Exec returns. Running past the last action ends the
    // run, since Code then gives null and Exec answers kEnd.
    void Run() {
        int i = 0;
        while (i != kEnd && !ChangePending()) i = Exec(i, 0);
    }

  private:
    int Count() const {
        const std::vector<CAction>* a = list_.Resolve();
        return a ? int(a->size()) : 0;
    }

    // The prepared form of action i, preparing it now when that has not happened yet; null
    // when there is no such action or it cannot be prepared.
    std::shared_ptr<const RActionCode> Code(int i) const {
        std::vector<CAction>* a = list_.Resolve();
        if (!a || i < 0 || i >= int(a->size())) return nullptr;
        CAction& action = (*a)[size_t(i)];
        // eventAction is set first so that a compile error from Action_Prepare names this action.
        if (!action.prepared) {
            ErrorContext().eventAction = i;
            if (!Action_Prepare(action)) return nullptr;
            a = list_.Resolve(); // reporting may have run code that changed the list
            if (!a || i >= int(a->size())) return nullptr;
        }
        return (*a)[size_t(i)].prepared;
    }

    // The error is reported once per runner, however many branches then reach the limit.
    bool TooDeep(int depth) {
        if (depth <= kMaxActionNesting) return false;
        if (!reported_) ReportRuntimeError("Actions nested too deeply.", false);
        reported_ = true;
        return true;
    }

    // Applies action i and answers a question's answer (true for other actions).
    bool Apply(int i, const RActionCode& a) {
        ErrorContext().eventAction = i;
        // -1 runs for self with other, and -2 swaps the two. A non-negative value names an object:
        // each live instance of its family becomes self in turn. The count is taken once, the room
        // is read again at each step, and a question answers false at the first instance that says
        // false. An unknown object answers true.
        if (!a.hasTarget || a.appliesTo == -1) return Target(a, self_, other_);
        if (a.appliesTo == -2) return Target(a, other_, self_);
        if (a.appliesTo < 0 || !GameObject(a.appliesTo)) return true;
        CRunRoom* room = World().room;
        const int n = room ? room->FamilyCount(a.appliesTo) : 0;
        for (int k = 0; k < n; ++k) {
            room = World().room;
            CInstance* inst = room ? room->FamilyAt(a.appliesTo, k) : nullptr;
            if (!inst || inst->destroyed) continue;
            bool b = PerformOrAsk(a, inst, other_, a.isQuestion);
            if (a.isQuestion && !b) return false;
            if (ChangePending()) break;
        }
        return true;
    }

    bool Target(const RActionCode& a, CInstance* self, CInstance* other) {
        // A missing self or other skips the action and counts as a true answer.
        if (!self || !other) return true;
        return PerformOrAsk(a, self, other, a.isQuestion);
    }

    // Answers the index to go on from. A begin runs inner actions up to its end and answers the
    // index after it. A repeat evaluates its count once and runs the next action that many times;
    // zero or less runs none. It then skips that action: a repeat of 3 at 4, with a block at 5..9,
    // runs the block three times and answers 10.
    int Exec(int i, int depth) {
        if (ChangePending() || TooDeep(depth)) return kEnd;
        std::shared_ptr<const RActionCode> a = Code(i);
        if (!a) return kEnd;
        switch (a->kind) {
        case kActBegin: {
            int j = i + 1;
            while (j < Count() && !IsKind(j, kActEnd)) {
                j = Exec(j, depth + 1);
                if (j == kEnd || ChangePending()) return kEnd;
            }
            return j == kEnd ? kEnd : j + 1;
        }
        case kActRepeat: {
            ErrorContext().eventAction = i;
            RValue count = a->argumentCount > 0 ? EvaluateArgument(*a, 0, self_, other_) : RValue();
            if (ChangePending()) return kEnd;
            const int64_t n = RoundToInt64(count.Real());
            for (int64_t k = 0; k < n; ++k)
                if (Exec(i + 1, depth + 1) == kEnd) return kEnd;
            return Skip(i + 1, depth + 1);
        }
        default:
            break;
        }
        // True runs the following action and false skips it. An else after that gives the action
        // following the else the opposite branch.
        if (a->isQuestion) {
            const bool b = Apply(i, *a);
            int j = b ? Exec(i + 1, depth + 1) : Skip(i + 1, depth + 1);
            if (j != kEnd && j < Count() && IsKind(j, kActElse))
                j = b ? Skip(j + 1, depth + 1) : Exec(j + 1, depth + 1);
            return ChangePending() ? kEnd : j;
        }
        // Exit ends the whole list, since every enclosing block passes kEnd up.
        if (a->kind == kActExit) return kEnd;
        Apply(i, *a);
        return ChangePending() ? kEnd : i + 1;
    }

    // Answers the index after action i, running nothing beyond preparing actions. A block is
    // passed up to its end, and a question or repeat also passes the one action that follows it.
    int Skip(int i, int depth) {
        if (TooDeep(depth)) return kEnd;
        std::shared_ptr<const RActionCode> a = Code(i);
        if (!a) return kEnd;
        if (a->kind == kActBegin) {
            int j = i + 1;
            while (j < Count() && !IsKind(j, kActEnd)) {
                j = Skip(j, depth + 1);
                if (j == kEnd) return kEnd;
            }
            // With no end in the list, j equals Count, and j + 1 lies past the end, which stops
            // the run.
            return j + 1;
        }
        if (a->isQuestion || a->kind == kActRepeat) return Skip(i + 1, depth + 1);
        return i + 1;
    }

    bool IsKind(int i, int32_t kind) const {
        std::shared_ptr<const RActionCode> a = Code(i);
        return a && a->kind == kind;
    }

    // Held by reference, so the list must outlive the runner, as it does for RunActionList's
    // temporary runner.
    const RActionList& list_;
    CInstance* self_;
    CInstance* other_;
    bool reported_ = false;
};

void RunActionList(const RActionList& list, CInstance* self, CInstance* other) {
    CListRunner(list, self, other).Run();
}

} // namespace

// A variable action becomes an assignment from its two texts: x and 5, relative, give x += 5. A
// code action uses its first text; others keep their code.
std::string Action_ProgramText(const CAction& action) {
    if (action.kind == kActVariable)
        return action.argumentTexts[0] + (action.relative ? " += " : " = ") +
               action.argumentTexts[1];
    if (action.kind == kActCode) return action.argumentTexts[0];
    return action.code;
}

// Kind 2 is code only when its text starts with a quote. Kinds 1 and 15 never are, and every other
// kind always is.
bool Action_ArgumentIsCode(int32_t kind, std::string_view text) {
    if (kind == 2) return !text.empty() && (text[0] == '\'' || text[0] == '"');
    return kind != 1 && kind != 15;
}

// Variable and code actions become normal ones that take no arguments. Plain texts and arguments
// compiling to a constant are stored as values with kind -1; other arguments are kept compiled
// with kind 0. Texts that were used are cleared. A compile error is reported as fatal and returns
// false, leaving prepared unset.
bool Action_Prepare(CAction& action) {
    if (action.prepared) return true;
    auto p = std::make_shared<RActionCode>();
    if (action.kind == kActVariable || action.kind == kActCode) {
        action.code = Action_ProgramText(action);
        action.kind = kActNormal;
        action.argumentCount = 0;
    }
    if (action.executionType == 2) {
        auto code = std::make_unique<CCode>(action.code, false);
        if (!code->Compile()) {
            ReportRuntimeError("COMPILATION ERROR in code action\r" + LastCodeError(), true);
            return false;
        }
        p->code = std::move(code);
        action.code.clear();
    }
    // The clamped count is also the one stored, so it never exceeds the fixed argument arrays.
    const int count = std::clamp(action.argumentCount, 0, kMaxActionArguments);
    for (int i = 0; i < count; ++i) {
        int32_t& kind = action.argumentKinds[size_t(i)];
        std::string& text = action.argumentTexts[size_t(i)];
        if (!Action_ArgumentIsCode(kind, text)) {
            p->values[size_t(i)] = RValue(text);
            kind = -1;
        } else {
            auto code = std::make_unique<CCode>(text, true);
            if (!code->Compile()) {
                ReportRuntimeError("COMPILATION ERROR in argument " + std::to_string(i) + "\r" +
                                       LastCodeError(),
                                   true);
                return false;
            }
            if (code->GetKind() == CCode::kConstant) {
                p->values[size_t(i)] = code->Constant();
                kind = -1;
            } else {
                p->codes[size_t(i)] = std::move(code);
                kind = 0;
            }
        }
        text.clear();
    }
    p->kind = action.kind;
    p->mayBeRelative = action.mayBeRelative;
    p->isQuestion = action.isQuestion;
    p->hasTarget = action.hasTarget;
    p->relative = action.relative;
    p->invert = action.invert;
    p->executionType = action.executionType;
    p->functionIndex = action.functionIndex;
    p->appliesTo = action.appliesTo;
    p->argumentCount = count;
    action.prepared = std::move(p);
    return true;
}

// The scope and eventAction let a compile error name its event and action. Preparing stops at the
// first failure.
bool Event_PrepareActions(CEvent& event, int32_t owner, int32_t type, int32_t number) {
    CEventScope scope(owner, type, number);
    for (size_t i = 0; i < event.actions.size(); ++i) {
        ErrorContext().eventAction = int(i);
        if (!Action_Prepare(event.actions[i])) return false;
    }
    return true;
}

bool Objects_PrepareActions() {
    for (int o = 0; o < GameObjectCount(); ++o) {
        CObject* obj = GameObject(o);
        if (!obj) continue;
        for (int t = 0; t < CObject::kEventTypes; ++t) {
            std::vector<CEvent>& list = obj->events[size_t(t)];
            for (size_t n = 0; n < list.size(); ++n)
                if (!Event_PrepareActions(list[n], o, t, int32_t(n))) return false;
        }
    }
    return true;
}

// A moment is reported as a time line moment event numbered by its step.
bool TimeLines_PrepareActions() {
    for (int t = 0; t < GameTimeLineCount(); ++t) {
        CTimeLine* tl = GameTimeLine(t);
        if (!tl) continue;
        for (RMoment& m : tl->moments)
            if (!Event_PrepareActions(m.event, t, kEvTimeLineMoment, m.step)) return false;
    }
    return true;
}

CAction CreateCodeAction(std::string_view code) {
    CAction a;
    a.kind = kActCode;
    a.executionType = 2;
    a.argumentCount = 1;
    a.argumentKinds[0] = 1;
    a.argumentTexts[0] = std::string(code);
    return a;
}

// Each non-empty text runs with a fresh zeroed instance as both self and other. A text that fails
// to compile is shown, skipped and makes the answer false; errors while running do not.
bool RunLibraryInitCode(const std::vector<std::string>& codes) {
    bool ok = true;
    for (const std::string& text : codes) {
        if (text.empty()) continue;
        CCode code(text, false);
        if (!code.Compile()) {
            ShowError("COMPILATION ERROR in library initialization code\r" + LastCodeError(), true);
            ok = false;
            continue;
        }
        CInstance temporary;
        temporary.ZeroFields();
        RValue result;
        ExecuteAndReport(code, &temporary, &temporary, result);
    }
    return ok;
}

void Event_Perform(CInstance* self, CInstance* other, int32_t type, int32_t number) {
    if (ChangePending() || !self) return;
    Event_PerformObject(self, other, self->object_index, type, number);
}

// The list is resolved with the object and number Object_FindEvent gives. The scope takes that
// object with the asked type and number. A null other means self.
void Event_PerformObject(CInstance* self, CInstance* other, int32_t object, int32_t type,
                         int32_t number) {
    if (ChangePending() || !self) return;
    const RFoundEvent found = Object_FindEvent(object, type, number);
    if (!found.event) return;
    CEventDepth depth(World());
    if (depth.TooDeep()) return;
    CEventScope scope(found.object, type, number);
    RActionList list;
    list.owner = found.object;
    list.type = type;
    list.number = found.number;
    RunActionList(list, self, other ? other : self);
}

// Each active instance still alive at its turn runs the event as both self and other. The count is
// taken once, and the room is read again at each step.
void Event_PerformAll(int32_t type, int32_t number) {
    if (ChangePending()) return;
    const CRunRoom* room = World().room;
    const int n = room ? room->ActiveCount() : 0;
    for (int i = 0; i < n && !ChangePending(); ++i) {
        room = World().room;
        CInstance* inst = room ? room->ActiveAt(i) : nullptr;
        if (!inst || inst->destroyed) continue;
        Event_PerformObject(inst, inst, inst->object_index, type, number);
    }
}

void Event_PerformMoment(CInstance* self, CInstance* other, int32_t timeLine, int32_t moment) {
    if (ChangePending() || !self) return;
    const CTimeLine* t = GameTimeLine(timeLine);
    if (!t || moment < 0 || size_t(moment) >= t->moments.size()) return;
    CEventDepth depth(World());
    if (depth.TooDeep()) return;
    // The list keeps both the moment index and its step, so Resolve can find the moment again if
    // the moments move.
    RActionList list;
    list.timeLine = true;
    list.owner = timeLine;
    list.moment = moment;
    list.step = t->moments[size_t(moment)].step;
    CEventScope scope(timeLine, kEvTimeLineMoment, list.step);
    RunActionList(list, self, other ? other : self);
}

void Event_SetLives(int32_t value) {
    RWorld& w = World();
    const int32_t old = w.lives;
    w.lives = value;
    // Fires only when crossing from above zero to zero or below: 1 to 0 fires, 0 to -1 does not.
    // The new value is stored first, so handlers see it.
    if (old > 0 && value <= 0) Event_PerformAll(kEvOther, kOtherNoMoreLives);
}

void Event_SetHealth(double value) {
    RWorld& w = World();
    const double old = w.health;
    w.health = value;
    if (old > 0 && value <= 0) Event_PerformAll(kEvOther, kOtherNoMoreHealth);
}

int Event_Depth() {
    return World().eventDepth;
}

} // namespace quarrow
