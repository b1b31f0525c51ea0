# The form of examples/form.tmk in Python's Tk: the same window size, the same
# places and sizes, the same fonts and the same answers to the user. Run by
# bench/window_memory.sh beside the run-time.
import tkinter as tk

root = tk.Tk()
root.title("名簿")
root.geometry("640x400")
root.configure(background="white")
# the objects' font: ＭＳ ゴシック at 12 points, drawn with IPAGothic
font = ("IPAGothic", -16)
tk.Label(root, text="名前を入れて、追加を押してください", font=font, background="white",
         anchor="w").place(x=10, y=5)
entry = tk.Entry(root, font=font)
entry.place(x=10, y=29, width=121, height=21)
names = []
listbox = tk.Listbox(root, font=font)
listbox.place(x=10, y=91, width=121, height=97)


def add():
    name = entry.get()
    if name == "":
        print("名前がありません", flush=True)
        return
    names.append(name)
    listbox.delete(0, tk.END)
    for n in names:
        listbox.insert(tk.END, n)
    print(f"{name}さんを追加しました(全部で{len(names)}人)", flush=True)
    entry.delete(0, tk.END)


def chosen(_event):
    sel = listbox.curselection()
    if sel:
        print(f"{listbox.get(sel[0])}さんが選ばれました", flush=True)


def key(event):
    if event.keysym == "Escape":
        print("Escで閉じます", flush=True)
        root.destroy()


tk.Button(root, text="追加", font=font, command=add).place(x=10, y=58, width=75, height=25)
listbox.bind("<<ListboxSelect>>", chosen)
root.bind("<Key>", key)
print("名前を入れて、追加を押してください", flush=True)
entry.focus_set()
root.mainloop()
